#include "patrol_import_commands.h"

#include "alias.h"
#include "belquist_launch.h"
#include "clock.h"
#include "database_backups.h"
#include "io_error.h"

#include <optional>

namespace tplus::desktop {

namespace {

struct ChosenFile {
    QString path;
    QStringList lines;
};

void launchBelquistFor(const ImportCommandHooks& hooks, const QString& alias) {
    if (hooks.launchBelquist)
        hooks.launchBelquist(alias);
    else
        launchBelquist(alias);
}

void refill(const ImportCommandHooks& hooks) {
    if (hooks.refillList)
        hooks.refillList();
}

// The end every answer leads to: the list shows the database as it now is,
// then belquist sees the new data; the summary is told last.
bool finish(Dialogs& dialogs, const ImportCommandHooks& hooks, const QString& alias,
            const PatrolImportReport* report, bool changed) {
    refill(hooks);
    launchBelquistFor(hooks, alias);
    if (report)
        dialogs.notice(patrolImportSummary(*report));
    return changed;
}

// An import that stops refills the list before its error goes on.
PatrolImportReport importChosen(Dialogs& dialogs, const ImportCommandHooks& hooks,
                                db::Connection& database, const ChosenFile& file, bool replace) {
    try {
        return importPatrolFileLines(dialogs, database, file.lines, file.path, replace);
    } catch (...) {
        refill(hooks);
        throw;
    }
}

// Reads the chosen file; on failure the list is refilled before the error
// ends the command, so the window never shows a cleared list.
QStringList readChosenFile(const ImportCommandHooks& hooks, const QString& path) {
    try {
        return readPatrolFile(path);
    } catch (const IoError&) {
        refill(hooks);
        throw;
    }
}

// The question, then the file: nothing when the operator declines either.
std::optional<ChosenFile> askForFile(Dialogs& dialogs, const ImportCommandHooks& hooks,
                                     const char* question) {
    if (!dialogs.confirm(QString::fromLatin1(question)))
        return std::nullopt;
    if (hooks.confirmed)
        hooks.confirmed();
    const QString path = dialogs.openFileName(QString::fromLatin1(kCsvFilter));
    if (path.isEmpty())
        return std::nullopt;
    return ChosenFile{path, readChosenFile(hooks, path)};
}

} // namespace

PatrolImportReport importPatrolFileLines(Dialogs& dialogs, db::Connection& database,
                                         const QStringList& lines, const QString& source,
                                         bool replace) {
    if (replace)
        backUpBeforeChange(database, dialogs);
    const std::unique_ptr<ProgressDisplay> progress =
        dialogs.progress(QStringLiteral("Importing \"%1\"").arg(source));
    PatrolImportOptions options;
    options.replaceLoggerTables = replace;
    options.progress = progress.get();
    return importPatrolLines(database, lines, Clock::currentDate(), source, options);
}

bool importFromFileFixed(Dialogs& dialogs, db::Connection& fixedDb,
                         const ImportCommandHooks& hooks) {
    const QString alias = QString::fromLatin1(db::kFixedAlias);
    const std::optional<ChosenFile> file = askForFile(dialogs, hooks, kAddToDatabaseQuestion);
    if (!file)
        return finish(dialogs, hooks, alias, nullptr, false);
    const PatrolImportReport report = importChosen(dialogs, hooks, fixedDb, *file, false);
    return finish(dialogs, hooks, alias, &report, report.changedDatabase());
}

bool importFromFileLiftAndShift(Dialogs& dialogs, db::Connection& liftAndShiftDb,
                                const ImportCommandHooks& hooks) {
    const QString alias = QString::fromLatin1(db::kLiftAndShiftAlias);
    // The data is replaced only once there is a readable file to replace it with.
    const std::optional<ChosenFile> file = askForFile(dialogs, hooks, kOverwriteDatabaseQuestion);
    if (!file)
        return finish(dialogs, hooks, alias, nullptr, false);
    // Emptied in the import's transaction: a cancel keeps the data.
    const PatrolImportReport report = importChosen(dialogs, hooks, liftAndShiftDb, *file, true);
    return finish(dialogs, hooks, alias, &report, !report.cancelled);
}

QString nothingImportedText(bool liftAndShift) {
    return QStringLiteral("Nothing was imported: the %1 data are unchanged.")
        .arg(liftAndShift ? QStringLiteral("lift and shift") : QStringLiteral("fixed"));
}

} // namespace tplus::desktop
