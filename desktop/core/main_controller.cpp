#include "main_controller.h"

#include "alias.h"
#include "belquist_launch.h"
#include "clock.h"
#include "database_backup.h"
#include "database_backups.h"
#include "file_filter.h"
#include "gis_export_command.h"
#include "io_error.h"
#include "logger_tables.h"

#include <QFileInfo>

namespace tplus::desktop {

namespace {

// The window follows every command, also one that ends with an error.
class ChangedOnExit {
public:
    // Whether the command works on the list of the same database, refilling
    // it or leaving it as it is.
    enum class List { Any, SameDatabase };
    // Any other command meets the whole list, never the part shown first.
    explicit ChangedOnExit(MainController& controller, List list = List::Any)
        : m_controller(controller) {
        if (list == List::Any)
            m_controller.serialList().takeRest();
    }
    ~ChangedOnExit() { emit m_controller.changed(); }
    ChangedOnExit(const ChangedOnExit&) = delete;
    ChangedOnExit& operator=(const ChangedOnExit&) = delete;

private:
    MainController& m_controller;
};

constexpr int kDeferredMapMs = 100;
// More than a maximised list shows: the rest of a long list is read once this
// much has been painted.
constexpr int kFirstScreen = 200;
// The count and the rest in parts of this many, a turn of the event loop
// each: a part holds the window about 10 ms (half a microsecond a row).
constexpr int kRestPart = 20000;
constexpr int kPagePollMs = 2000;

bool sameFile(const QString& a, const QString& b) {
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// A database that this run or another program has open: a file renamed over
// it would leave those connections writing where nobody reads.
bool databaseInUse(const QString& path) {
    for (const char* alias : {db::kFixedAlias, db::kLiftAndShiftAlias})
        if (sameFile(path, db::resolveAlias(QString::fromLatin1(alias)).databaseFile()))
            return true;
    return QFileInfo::exists(path + QStringLiteral("-wal"));
}

} // namespace

MainController::MainController(DatabaseSession& session, Dialogs& dialogs,
                               StartParameters parameters, QObject* parent)
    : QObject(parent), m_session(session), m_dialogs(dialogs), m_parameters(parameters) {
    m_restPart = kRestPart;
    m_statusText = modeProperties(m_mode).statusText;
    m_listed.setSourceModel(&m_serials);
    m_listed.setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_deferredMapTimer.setInterval(kDeferredMapMs);
    m_pagePollTimer.setInterval(kPagePollMs);
    connect(&m_deferredMapTimer, &QTimer::timeout, this, &MainController::deferredMapTick);
    // The rest of a long list came in (taken by a command, or the view
    // scrolled to its end before its count ran): the total is of them all.
    const auto restTaken = [this] {
        if (!m_serials.takingRest())
            return;
        setTotal();
        emit changed();
    };
    connect(&m_serials, &QAbstractItemModel::rowsInserted, this, restTaken);
    connect(&m_serials, &QAbstractItemModel::modelReset, this, restTaken);
}

void MainController::startUp() {
    runStartUpSteps(true);
}

void MainController::runStartUpSteps(bool programStart) {
    ChangedOnExit notify(*this);
    fillAllTarvolin();
    m_pagePollTimer.stop();
    m_datePanel.from = m_datePanel.to = Clock::currentDateTime();
    // The "i" start belongs to the program's start: after "Load" the window
    // shows the fixed database that was loaded.
    if (programStart && m_parameters.importFromPda) {
        // Into the lift and shift database, as the mode button would: the
        // import empties the database it runs on.
        enterMode(OperatingMode::LiftAndShift);
        m_statusText = QString::fromLatin1(kLiftAndShiftStatusText);
        if (m_liftAndShiftPdaImport)
            m_liftAndShiftPdaImport();
    } else {
        m_statusText = QString::fromLatin1(kFixedStatusText);
    }
    m_checked = FilterOption::AllTarvolin;
    if (m_parameters.openMap)
        m_deferredMapTimer.start();
    launchBelquist(QString::fromLatin1(db::kFixedAlias));
}

void MainController::switchMode() {
    ChangedOnExit notify(*this);
    m_historyVisible = false;
    enterMode(otherMode(mode()));
}

void MainController::enterMode(OperatingMode mode) {
    ChangedOnExit notify(*this);
    const ModeProperties properties = modeProperties(mode);
    m_mode = mode;
    m_session.retarget(properties.alias);
    m_statusText = properties.statusText;
    fillAllTarvolin();
    m_checked = FilterOption::AllTarvolin;
    m_menus.liftAndShiftDatabase = properties.liftAndShiftDatabaseMenu;
    m_menus.fixedDatabase = properties.fixedDatabaseMenu;
    m_menus.liftAndShiftReport = properties.liftAndShiftReportMenu;
    m_menus.lastPatrol = properties.lastPatrolMenu;
}

void MainController::fillFrom(const std::function<void(db::TextList&)>& read) {
    db::TextList references;
    read(references);
    m_serials.addAll(std::move(references));
}

void MainController::fillAllTarvolin() {
    m_serials.clear();
    m_datePanel.visible = false;
    m_historyVisible = false;
    m_totalToCount = {};
    // A search text narrows the whole list: the total is of what it keeps.
    if (!m_searchText.isEmpty()) {
        fillFrom([this](db::TextList& into) { allTarvolinReferences(m_session.working(), into); });
        setTotal();
        return;
    }
    ListInParts list = allTarvolinInParts(m_session.working(), kFirstScreen, m_restPart);
    m_serials.addAll(std::move(list.first));
    if (list.rest) {
        m_serials.setRest([this, rest = std::move(list.rest)](db::TextList& into) mutable {
            return rest(m_session.working(), into);
        });
        m_totalToCount = std::move(list.total);
        m_countFor = m_serials.restNumber();
    }
    setTotal();
}

bool MainController::continueList(int restNumber) {
    if (restNumber != m_serials.restNumber() || !m_serials.hasRest())
        return false;
    ChangedOnExit notify(*this, ChangedOnExit::List::SameDatabase);
    if (m_totalToCount && m_countFor == restNumber) {
        if (const std::optional<int> total = m_totalToCount(m_session.working())) {
            m_wholeTotal = *total;
            m_totalToCount = {};
        }
        setTotal();
        return true;
    }
    const bool more = m_serials.takeRestPartOf(restNumber);
    setTotal();
    return more;
}

void MainController::refillAllTarvolin() {
    ChangedOnExit notify(*this);
    fillAllTarvolin();
}

void MainController::chooseAllTarvolin() {
    ChangedOnExit notify(*this, ChangedOnExit::List::SameDatabase);
    m_checked = FilterOption::AllTarvolin;
    fillAllTarvolin();
}

void MainController::chooseLeak() {
    ChangedOnExit notify(*this, ChangedOnExit::List::SameDatabase);
    m_checked = FilterOption::Leak;
    m_serials.clear();
    m_historyVisible = false;
    m_datePanel.visible = true;
    m_datePanel.rangeBoxVisible = true;
    fillFrom([this](db::TextList& into) { leakReferences(m_session.working(), into); });
    m_serials.sortFromNowOn();
    setTotal();
}

void MainController::chooseMissed() {
    ChangedOnExit notify(*this, ChangedOnExit::List::SameDatabase);
    m_checked = FilterOption::Missed;
    m_serials.clear();
    m_historyVisible = false;
    m_datePanel.visible = true;
    m_datePanel.rangeBoxVisible = false;
    m_datePanel.rangeChecked = false;
    fillFrom([this](db::TextList& into) { missedReferences(m_session.working(), into); });
    m_serials.sortFromNowOn();
    setTotal();
}

void MainController::chooseByDate() {
    ChangedOnExit notify(*this, ChangedOnExit::List::SameDatabase);
    m_checked = FilterOption::ByDate;
    m_serials.clear();
    m_datePanel.visible = true;
    m_datePanel.rangeBoxVisible = true;
    m_historyVisible = false;
}

void MainController::setRangeBox(bool checked) {
    ChangedOnExit notify(*this, ChangedOnExit::List::SameDatabase);
    m_datePanel.rangeChecked = checked;
}

void MainController::setFromDate(const QDateTime& from) {
    m_datePanel.from = from;
}

void MainController::setToDate(const QDateTime& to) {
    m_datePanel.to = to;
}

DateSelection MainController::dateSelection() const {
    return {m_datePanel.from, m_datePanel.to, m_datePanel.rangeChecked};
}

void MainController::search() {
    ChangedOnExit notify(*this, ChangedOnExit::List::SameDatabase);
    m_historyVisible = false;
    switch (m_checked) {
    case FilterOption::ByDate:
        m_serials.clear();
        fillFrom([this](db::TextList& into) {
            searchByDate(m_session.working(), dateSelection(), into);
        });
        setTotal();
        break;
    case FilterOption::Leak:
        m_serials.clear();
        fillFrom(
            [this](db::TextList& into) { searchLeak(m_session.working(), dateSelection(), into); });
        setTotal();
        break;
    case FilterOption::Missed:
        m_serials.clear();
        fillFrom([this](db::TextList& into) {
            searchMissed(m_session.working(), m_datePanel.from.date(), into);
        });
        setTotal();
        break;
    case FilterOption::AllTarvolin:
    case FilterOption::ByKelvaronSms:
        break;
    }
}

void MainController::selectReference(const QString& reference) {
    ChangedOnExit notify(*this, ChangedOnExit::List::SameDatabase);
    m_history.load(m_session.working(), reference);
    m_historyVisible = true;
    setTotal();
}

void MainController::setSearchText(const QString& text) {
    ChangedOnExit notify(*this);
    m_searchText = text;
    m_listed.setFilterFixedString(text);
    setTotal();
}

void MainController::importFromFile() {
    ChangedOnExit notify(*this);
    const OperatingMode current = mode();
    const ModeProperties properties = modeProperties(current);
    ImportCommandHooks hooks;
    hooks.confirmed = [this, properties] {
        m_session.retarget(properties.alias);
        m_statusText = properties.statusText;
        m_serials.clear();
        emit changed();
    };
    // The window shows the refilled list (and its total) before the notice.
    hooks.refillList = [this] {
        fillAllTarvolin();
        // The notice that follows holds the window: its total exact under it.
        while (m_totalToCount && continueList(m_countFor)) {
        }
        emit changed();
    };
    db::Connection& database = m_session.connection(properties.alias);
    if (current == OperatingMode::Fixed)
        importFromFileFixed(m_dialogs, database, hooks);
    else
        importFromFileLiftAndShift(m_dialogs, database, hooks);
}

void MainController::beginFtpImport() {
    ChangedOnExit notify(*this);
    const ModeProperties properties = modeProperties(mode());
    m_session.retarget(properties.alias);
    if (mode() == OperatingMode::LiftAndShift) {
        m_statusText = properties.statusText;
        m_serials.clear();
        setTotal();
    }
}

void MainController::endFtpImport() {
    ChangedOnExit notify(*this);
    fillAllTarvolin();
    m_checked = FilterOption::AllTarvolin;
    const ModeProperties properties = modeProperties(mode());
    m_menus.liftAndShiftDatabase = properties.liftAndShiftDatabaseMenu;
    m_menus.fixedDatabase = properties.fixedDatabaseMenu;
}

void MainController::newEmptyDatabase() {
    ChangedOnExit notify(*this);
    if (!m_dialogs.confirm(QString::fromLatin1(kEmptyDatabaseQuestion)))
        return;
    backUpBeforeChange(m_session.working(), m_dialogs);
    db::emptyLoggerTables(m_session.working());
    fillAllTarvolin();
}

void MainController::saveAs() {
    ChangedOnExit notify(*this);
    if (tellServerBackup())
        return;
    QString target = m_dialogs.saveFileName(QString::fromLatin1(kSaveAsFilter));
    if (target.isEmpty())
        return;
    target = withDefaultSuffix(target, QStringLiteral("mdb"));
    db::Connection& fixedDb = m_session.fixed();
    if (sameFile(target, db::databaseFilePath(fixedDb)) || databaseInUse(target))
        throw OperationError(
            QStringLiteral("\"%1\" is a database in use; choose another name").arg(target));
    if (QFileInfo::exists(target) && !m_dialogs.confirm(QString::fromLatin1(kReplaceFileQuestion)))
        return;
    db::saveDatabaseCopy(fixedDb, target);
}

void MainController::exportForGis() {
    desktop::exportForGis(m_session.working(), m_dialogs, Clock::currentDate());
}

bool MainController::tellServerBackup() {
    const QString notice = db::serverBackupNotice(m_session.fixed());
    if (notice.isEmpty())
        return false;
    m_dialogs.notice(notice);
    return true;
}

void MainController::load() {
    ChangedOnExit notify(*this);
    if (tellServerBackup())
        return;
    if (!m_dialogs.confirm(QString::fromLatin1(kLoadDatabaseQuestion)))
        return;
    const QString chosen = m_dialogs.openFileName(QString::fromLatin1(kLoadFilter));
    if (chosen.isEmpty())
        return;
    db::Connection& fixedDb = m_session.fixed();
    db::loadDatabaseFile(fixedDb, chosen, newBackupPath(fixedDb));
    keepLastBackups(fixedDb);
    m_session.retarget(QString::fromLatin1(db::kFixedAlias));
    runStartUpSteps(false);
}

void MainController::setGoToMap(std::function<void()> goToMap) {
    m_goToMap = std::move(goToMap);
    emit changed();
}

void MainController::goToMap() {
    if (m_goToMap)
        m_goToMap();
}

void MainController::deferredMapTick() {
    m_deferredMapTimer.stop();
    goToMap();
}

} // namespace tplus::desktop
