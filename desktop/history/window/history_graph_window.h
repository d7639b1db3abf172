#pragma once

#include "connection.h"
#include "dialogs.h"

#include <QString>
#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QWebEngineView;

namespace tplus::desktop {

// "Seleccione un tarvolin para mostrar su gráfica", then what failed and
// what the window shows instead.
QString chartFailureNotice(const QString& failure, qsizetype pagesWritten);

// "Patrols Graph": the chart pages of the selected logger's readings, 30 a
// page, with "<" and ">" to page through them, and the whole history as
// text underneath. Every opening rebuilds the pages.
class HistoryGraphWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 1016;
    static constexpr int kClientHeight = 591;

    struct Sources {
        std::function<db::Connection&()> database;  // the current mode's
        std::function<QString()> selectedReference; // held by the main window
        QString chartBase;
    };

    HistoryGraphWindow(Sources sources, Dialogs& dialogs, QWidget* parent = nullptr);

    QWebEngineView* browser() const { return m_browser; }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QPlainTextEdit* historyText() const { return m_history; }

    // The pages and the history text of the selected logger.
    void rebuild();
    // "<" and ">".
    void showNeighbourPage(int step);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow() { rebuild(); }
    void Button1Click() { showNeighbourPage(-1); }
    void Button2Click() { showNeighbourPage(+1); }

    // Puts the caption of the page shown over its chart.
    void showCaption();

    Sources m_sources;
    QStringList m_captions; // of pages 1, 2, ...
    Dialogs& m_dialogs;
    QWebEngineView* m_browser = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPlainTextEdit* m_history = nullptr;
};

using TForm3 = HistoryGraphWindow;

} // namespace tplus::desktop
