#pragma once

// TForm4, "Create CSV for PDA": the PDA database builder's window. Created
// hidden at start-up on "t+"; "Create PDA DataBase" shows it. "Map" widens
// it over the coordinate picker page "marcarxy.html", whose inputs "y" and
// "x" are read every 2000 ms into the two labels.

#include "page_poll.h"
#include "pda_database_builder.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWebEngineView;

namespace tplus::desktop {

class PdaDatabaseBuilderWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowWidth = 421;
    static constexpr int kClosedWidth = 420;
    static constexpr int kWideWidth = 991;
    static constexpr int kHeight = 625;
    static constexpr int kWideLeft = 7;
    static constexpr int kClosedLeft = 340;
    static constexpr int kCoordinatePollMs = 2000;

    PdaDatabaseBuilderWindow(db::Connection& fixedDb, Dialogs& dialogs, DeviceLink& link,
                             QWidget* parent = nullptr);

    PdaDatabaseBuilder& builder() { return m_builder; }
    QWebEngineView* browser() const { return m_browser; }
    QTimer& coordinateTimer() { return m_coordinateTimer; }

private:
    void buildLists();
    void buildLoggerGroup();
    void buildMapPart();
    void refresh();

    void AddClick();
    void DeleteClick();
    void MoveRightClick();
    void MoveLeftClick();
    void ChosenListClick();
    void OkClick();
    void MapClick();
    void CloseMapClick();
    void BrowserLoadFinished(bool ok);

    QStringList selectedIn(const QListWidget* list) const;
    void showPage(const QString& name);

    PdaDatabaseBuilder m_builder;
    QLineEdit* m_newSerial = nullptr;
    QCheckBox* m_rangeBox = nullptr;
    QLineEdit* m_rangeEnd = nullptr;
    QListWidget* m_stored = nullptr;
    QListWidget* m_chosen = nullptr;
    QLineEdit* m_serial = nullptr;
    QLineEdit* m_comment = nullptr;
    QLabel* m_commentNote = nullptr; // says what a too long comment lost
    QLineEdit* m_latitude = nullptr;
    QLineEdit* m_longitude = nullptr;
    QPushButton* m_map = nullptr;
    QWebEngineView* m_browser = nullptr;
    QLabel* m_latitudeLabel = nullptr;
    QLabel* m_longitudeLabel = nullptr;
    QTimer m_coordinateTimer;
    std::unique_ptr<PagePoll> m_coordinatePoll;
    bool m_showingErrorPage = false;
};

using TForm4 = PdaDatabaseBuilderWindow;

} // namespace tplus::desktop
