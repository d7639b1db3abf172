#include "patrol_import_commands.h"

#include "alias.h"
#include "clock.h"
#include "io_error.h"
#include "pause.h"
#include "program_start.h"

#include <optional>

namespace tplus::desktop {

namespace {

void launchBelquist(const ImportFromFileOptions& options, const QString& alias) {
    if (options.launchBelquist) {
        options.launchBelquist(alias);
        return;
    }
    startProgram({QStringLiteral("belquist.exe"), {alias}, WindowMode::Normal});
    pause(500);
}

void refill(const ImportFromFileOptions& options) {
    if (options.refillList)
        options.refillList();
}

// The end every answer leads to: the list shows the database as it now is,
// then belquist sees the new data; refusals are told last.
bool finish(Dialogs& dialogs, const ImportFromFileOptions& options, const QString& alias,
            const PatrolImportReport* report, bool changed) {
    refill(options);
    launchBelquist(options, alias);
    if (report) {
        const QString notice = patrolRefusalNotice(*report);
        if (!notice.isEmpty())
            dialogs.notice(notice);
    }
    return changed;
}

// Reads the chosen file; on failure the list is refilled before the error
// ends the command, so the window never shows a cleared list.
QStringList readChosenFile(const ImportFromFileOptions& options, const QString& path) {
    try {
        return readPatrolFile(path);
    } catch (const IoError&) {
        refill(options);
        throw;
    }
}

struct ChosenFile {
    QString path;
    QStringList lines;
};

// The question, then the file: nothing when the operator declines either.
std::optional<ChosenFile> askForFile(Dialogs& dialogs, const ImportFromFileOptions& options,
                                     const char* question) {
    if (!dialogs.confirm(QString::fromLatin1(question)))
        return std::nullopt;
    if (options.confirmed)
        options.confirmed();
    const QString path = dialogs.openFileName(QString::fromLatin1(kCsvFilter));
    if (path.isEmpty())
        return std::nullopt;
    return ChosenFile{path, readChosenFile(options, path)};
}

} // namespace

void emptyLoggerTables(db::Connection& database) {
    database.exec(QStringLiteral("DELETE FROM tarvolin"));
    database.exec(QStringLiteral("DELETE FROM repetidor"));
    database.exec(QStringLiteral("DELETE FROM Recepcion_tplus"));
}

bool importFromFileFixed(Dialogs& dialogs, db::Connection& fixedDb,
                         const ImportFromFileOptions& options) {
    const QString alias = QString::fromLatin1(db::kFixedAlias);
    const std::optional<ChosenFile> file = askForFile(dialogs, options, kAddToDatabaseQuestion);
    if (!file)
        return finish(dialogs, options, alias, nullptr, false);
    const PatrolImportReport report =
        importPatrolLines(fixedDb, file->lines, Clock::currentDate(), file->path);
    return finish(dialogs, options, alias, &report, report.changedDatabase());
}

bool importFromFileLiftAndShift(Dialogs& dialogs, db::Connection& liftAndShiftDb,
                                const ImportFromFileOptions& options) {
    const QString alias = QString::fromLatin1(db::kLiftAndShiftAlias);
    // The data is replaced only once there is a readable file to replace it with.
    const std::optional<ChosenFile> file = askForFile(dialogs, options, kOverwriteDatabaseQuestion);
    if (!file)
        return finish(dialogs, options, alias, nullptr, false);
    emptyLoggerTables(liftAndShiftDb);
    const PatrolImportReport report =
        importPatrolLines(liftAndShiftDb, file->lines, Clock::currentDate(), file->path);
    return finish(dialogs, options, alias, &report, true);
}

} // namespace tplus::desktop
