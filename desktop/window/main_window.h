#pragma once

#include "main_controller.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QWidget;

namespace tplus::desktop {

class FtpFilePanel;
class FtpImport;
class FtpSettingsPanel;
class FtpSettingsQuery;
class HistoryGridModel;
class TransferProgressDialog;

// The main window "Kelvaron": the mode button, the filter options, the
// serial list, the date panel, the history grid, the status bar and the
// menu of every command. It shows the controller's state and forwards the
// operator's clicks; the program's main runs the start-up steps before it
// makes the window.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 566;
    static constexpr int kClientHeight = 546;

    explicit TForm1(MainController& controller, QWidget* parent = nullptr);
    ~TForm1() override;

    // Windows made after this one.
    void setEditorOpener(std::function<void()> open);
    // "Reports": "Last Patrol" runs it with the fixed mode, "Lift and Shift
    // DataBase Report" with lift and shift.
    void setReportCommand(std::function<void(OperatingMode)> run);
    void setAboutBox(QWidget* aboutBox);
    // The two "Import from PDA" entries and "Create PDA DataBase".
    void setPdaCommands(std::function<void()> fixedImport, std::function<void()> liftAndShiftImport,
                        std::function<void()> openBuilder);
    // The FTP settings panel, the FTP file panel and their menu entries.
    void setFtp(FtpSettingsQuery& settings, FtpImport& import);

    MainController& controller() { return m_controller; }

    // The controls, for tests and screenshots.
    QPushButton* modeButton() const { return m_modeButton; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QLabel* totalLabel() const { return m_totalLabel; }
    QListView* serialList() const { return m_serialList; }
    QLineEdit* searchField() const { return m_searchField; }
    QTableView* historyGrid() const { return m_historyGrid; }
    QWidget* datePanel() const { return m_datePanel; }
    QCheckBox* rangeBox() const { return m_rangeBox; }
    QDateTimeEdit* toPicker() const { return m_toPicker; }
    QRadioButton* option(FilterOption option) const;
    FtpSettingsPanel* ftpSettingsPanel() const { return m_ftpSettingsPanel; }
    FtpFilePanel* ftpFilePanel() const { return m_ftpFilePanel; }
    TransferProgressDialog* transferProgress() const { return m_transferProgress.get(); }
    // A menu entry by its path of captions without their mnemonic marks,
    // e.g. {"DataBase", "Fixed DataBase"}.
    QAction* menuAction(const QStringList& path) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutBody();
    // The next step of a long list after its first screen (see MainController::continueList).
    void continueList(int rest);
    void buildMenus();
    void buildBody(QWidget* body);
    void refresh();
    void selectCurrent(const QModelIndex& index);
    void showAbout();

    MainController& m_controller;
    std::function<void()> m_openEditor;
    std::function<void(OperatingMode)> m_runReport;
    std::function<void()> m_fixedPdaImport;
    std::function<void()> m_liftAndShiftPdaImport;
    std::function<void()> m_openPdaBuilder;
    QWidget* m_aboutBox = nullptr;

    QPushButton* m_modeButton = nullptr;
    QButtonGroup* m_options = nullptr;
    QLineEdit* m_searchField = nullptr;
    QListView* m_serialList = nullptr;
    bool m_listRefilled = false;
    QWidget* m_totalPanel = nullptr;
    QLabel* m_totalLabel = nullptr;
    QPushButton* m_goToMap = nullptr;
    QWidget* m_datePanel = nullptr;
    QDateTimeEdit* m_fromPicker = nullptr;
    QCheckBox* m_rangeBox = nullptr;
    QLabel* m_toCaption = nullptr;
    QDateTimeEdit* m_toPicker = nullptr;
    QTableView* m_historyGrid = nullptr;
    HistoryGridModel* m_historyRows = nullptr;
    QLabel* m_statusLabel = nullptr;
    FtpImport* m_ftpImport = nullptr;
    FtpSettingsPanel* m_ftpSettingsPanel = nullptr;
    FtpFilePanel* m_ftpFilePanel = nullptr;
    std::unique_ptr<TransferProgressDialog> m_transferProgress;

    QMenu* m_fixedMenu = nullptr;
    QMenu* m_liftAndShiftMenu = nullptr;
    QAction* m_fixedImportFile = nullptr;
    QAction* m_liftAndShiftImportFile = nullptr;
    QAction* m_edit = nullptr;
    QList<QAction*> m_pdaActions;
    QAction* m_fixedImportFtp = nullptr;
    QAction* m_liftAndShiftImportFtp = nullptr;
    QAction* m_ftpSettings = nullptr;
    QAction* m_lastPatrol = nullptr;
    QAction* m_liftAndShiftReport = nullptr;
};

} // namespace tplus::desktop
