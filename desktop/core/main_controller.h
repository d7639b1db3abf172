#pragma once

#include "connection.h"
#include "database_session.h"
#include "dialogs.h"
#include "history_model.h"
#include "logger_filters.h"
#include "operating_mode.h"
#include "patrol_import_commands.h"
#include "serial_list_model.h"
#include "start_parameters.h"

#include <QDateTime>
#include <QObject>
#include <QSortFilterProxyModel>
#include <QString>
#include <QTimer>

#include <functional>

namespace tplus::desktop {

enum class FilterOption { AllTarvolin, ByKelvaronSms, Leak, Missed, ByDate };

// The date panel right of the list: "From:", the range box with "To:" and
// the To picker (enabled only while the box is checked), and "Search".
struct DatePanelState {
    bool visible = false;
    bool rangeBoxVisible = true; // with the caption "To:" and the To picker
    bool rangeChecked = false;
    QDateTime from;
    QDateTime to;
    bool toEnabled() const { return rangeChecked; }
};

struct MenuState {
    bool fixedDatabase = true;
    bool liftAndShiftDatabase = false;
    bool lastPatrol = true;
    bool liftAndShiftReport = false;
};

inline const char* const kEmptyDatabaseQuestion =
    "WARNING:It will delete the current DataBase. Continue?";
inline const char* const kLoadDatabaseQuestion =
    "WARNING:It will overwrite the current DataBase. Continue?";
inline const char* const kReplaceFileQuestion = "File already exists. Replace it?";
inline const char* const kSaveAsFilter = "*.mdb|*.mdb";
inline const char* const kLoadFilter = "Ficheros mdb|*.mdb";

// The main window without its widgets: mode, lists, date panel, history
// grid and the commands of the menu. The window shows this state and
// forwards the operator's clicks; tests drive it directly.
class MainController : public QObject {
    Q_OBJECT
public:
    MainController(DatabaseSession& session, Dialogs& dialogs, StartParameters parameters,
                   QObject* parent = nullptr);

    // Start-up steps 1 to 7 at the program's start; "Load" re-runs them
    // without the "i" mode switch and import, which belong to the start.
    void startUp();

    // The mode button: always to the other mode, whatever an import did to
    // the status text or the menus meanwhile.
    void switchMode();
    void enterMode(OperatingMode mode);
    OperatingMode mode() const { return m_mode; }

    // Filter options and the date panel.
    void chooseAllTarvolin();
    void chooseLeak();
    void chooseMissed();
    void chooseByDate();
    void setRangeBox(bool checked);
    void setFromDate(const QDateTime& from);
    void setToDate(const QDateTime& to);
    void search();
    // A reference picked in the serial list: its history grid.
    void selectReference(const QString& reference);
    // The search field over the list: narrows the listed references (any
    // letter case, anywhere in the reference) on top of the checked filter;
    // the total follows what is listed.
    void setSearchText(const QString& text);
    const QString& searchText() const { return m_searchText; }

    // "Import from file" of the current mode's menu.
    void importFromFile();

    // Around "Import from FTP": its start points the working queries at the
    // mode's database (in lift and shift mode also the status text and an
    // empty list); after an import the list shows "All Tarvolin" and the
    // menus are the current mode's.
    void beginFtpImport();
    void endFtpImport();

    // "Modify DataBase" and "File".
    void newEmptyDatabase();
    void saveAs();
    // "Export for GIS": the current mode's loggers with a position as GeoJSON.
    void exportForGis();
    void load();

    // Windows of other parts: empty until they exist.
    void setGoToMap(std::function<void()> goToMap);
    void setLiftAndShiftPdaImport(std::function<void()> command) {
        m_liftAndShiftPdaImport = std::move(command);
    }
    void goToMap();
    bool mapAvailable() const { return static_cast<bool>(m_goToMap); }

    // State for the window.
    DatabaseSession& session() { return m_session; }
    const StartParameters& parameters() const { return m_parameters; }
    QString modeButtonCaption() const { return modeProperties(m_mode).modeButtonCaption; }
    const QString& statusText() const { return m_statusText; }
    const MenuState& menus() const { return m_menus; }
    FilterOption checkedOption() const { return m_checked; }
    const DatePanelState& datePanel() const { return m_datePanel; }
    bool historyVisible() const { return m_historyVisible; }
    QString totalText() const { return QString::number(m_total); }
    SerialListModel& serialList() { return m_serials; }
    // What the window lists: the serial list narrowed by the search field.
    QAbstractItemModel& listedReferences() { return m_listed; }
    HistoryModel& history() { return m_history; }
    QTimer& deferredMapTimer() { return m_deferredMapTimer; }
    QTimer& pagePollTimer() { return m_pagePollTimer; }

    // A long list after its first screen has painted, a step a call: its
    // exact total, counted a part a call, then its rest a part a call. True while a step is left; a
    // call for a list since replaced does nothing.
    bool continueList(int restNumber);
    // How many references a part of that rest holds (from the next fill on).
    void setRestPart(int references) { m_restPart = references; }

    // The "All Tarvolin" refill, after the logger editor changed something.
    void refillAllTarvolin();

signals:
    // After any command: the window shows the new state.
    void changed();

private:
    void runStartUpSteps(bool programStart);
    // Save As and Load copy database files; a database on a server is kept by
    // its own backup, which the operator is told of instead. True when told.
    bool tellServerBackup();
    void fillAllTarvolin();
    void fillFrom(const std::function<void(db::TextList&)>& read);
    // While the rest of a list is to come, no search text narrows it; until
    // its count has run, the total is of the rows listed so far.
    void setTotal() {
        m_total = !m_serials.hasRest() ? m_listed.rowCount()
                  : m_totalToCount     ? m_serials.count()
                                       : m_wholeTotal;
    }
    void applyMode(OperatingMode mode);
    DateSelection dateSelection() const;
    void deferredMapTick();

    DatabaseSession& m_session;
    Dialogs& m_dialogs;
    StartParameters m_parameters;

    OperatingMode m_mode = OperatingMode::Fixed;
    QString m_statusText;
    MenuState m_menus;
    FilterOption m_checked = FilterOption::AllTarvolin;
    DatePanelState m_datePanel;
    bool m_historyVisible = false;
    int m_total = 0;
    int m_wholeTotal = 0; // of a list shown a screen first
    // The count of that list, to run after its first screen.
    std::function<std::optional<int>(db::Connection&)> m_totalToCount;
    int m_countFor = 0; // the rest it belongs to
    int m_restPart;
    SerialListModel m_serials;
    QSortFilterProxyModel m_listed;
    QString m_searchText;
    HistoryModel m_history;

    QTimer m_deferredMapTimer;
    QTimer m_pagePollTimer;

    std::function<void()> m_goToMap;
    std::function<void()> m_liftAndShiftPdaImport;
};

} // namespace tplus::desktop
