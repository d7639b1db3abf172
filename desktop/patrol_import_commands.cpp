#include "patrol_import_commands.h"

#include "alias.h"
#include "belquist_launch.h"
#include "clock.h"
#include "io_error.h"
#include "logger_tables.h"

#include <optional>

namespace tplus::desktop {

namespace {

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
// then belquist sees the new data; refusals are told last.
bool finish(Dialogs& dialogs, const ImportCommandHooks& hooks, const QString& alias,
            const PatrolImportReport* report, bool changed) {
    refill(hooks);
    launchBelquistFor(hooks, alias);
    if (report) {
        const QString notice = patrolRefusalNotice(*report);
        if (!notice.isEmpty())
            dialogs.notice(notice);
    }
    return changed;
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

struct ChosenFile {
    QString path;
    QStringList lines;
};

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

bool importFromFileFixed(Dialogs& dialogs, db::Connection& fixedDb,
                         const ImportCommandHooks& hooks) {
    const QString alias = QString::fromLatin1(db::kFixedAlias);
    const std::optional<ChosenFile> file = askForFile(dialogs, hooks, kAddToDatabaseQuestion);
    if (!file)
        return finish(dialogs, hooks, alias, nullptr, false);
    const PatrolImportReport report =
        importPatrolLines(fixedDb, file->lines, Clock::currentDate(), file->path);
    return finish(dialogs, hooks, alias, &report, report.changedDatabase());
}

bool importFromFileLiftAndShift(Dialogs& dialogs, db::Connection& liftAndShiftDb,
                                const ImportCommandHooks& hooks) {
    const QString alias = QString::fromLatin1(db::kLiftAndShiftAlias);
    // The data is replaced only once there is a readable file to replace it with.
    const std::optional<ChosenFile> file = askForFile(dialogs, hooks, kOverwriteDatabaseQuestion);
    if (!file)
        return finish(dialogs, hooks, alias, nullptr, false);
    db::emptyLoggerTables(liftAndShiftDb);
    const PatrolImportReport report =
        importPatrolLines(liftAndShiftDb, file->lines, Clock::currentDate(), file->path);
    return finish(dialogs, hooks, alias, &report, true);
}

} // namespace tplus::desktop
