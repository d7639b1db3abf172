// tplus-db: makes and checks logger databases.
//   tplus-db create [--new] [alias or file ...]
//   tplus-db upgrade [alias or file ...]
//   tplus-db check FILE
//   tplus-db backup ALIAS|FILE TARGET
//   tplus-db sql ALIAS|FILE
//   tplus-db export-gis ALIAS FILE.geojson
//   tplus-db import-positions ALIAS FILE
#include "alias.h"
#include "backup_rotation.h"
#include "clock.h"
#include "command_line.h"
#include "connection.h"
#include "database_backup.h"
#include "database_shell.h"
#include "error.h"
#include "gis_export.h"
#include "io_error.h"
#include "position_import.h"
#include "problem_sink.h"
#include "program_directory.h"
#include "program_log.h"
#include "provisioning.h"
#include "schema.h"
#include "shared_file_modes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

Q_LOGGING_CATEGORY(lcProvisioning, "database", QtInfoMsg)

namespace {

const tplus::ProgramUsage kUsage{
    QStringLiteral("tplus-db"),
    QStringLiteral(
        "tplus-db create [--new] [alias or file ...]\n       tplus-db upgrade [alias or file "
        "...]\n       tplus-db check FILE\n       tplus-db backup ALIAS|FILE TARGET"
        "\n       tplus-db sql ALIAS|FILE"
        "\n       tplus-db export-gis ALIAS FILE.geojson"
        "\n       tplus-db import-positions ALIAS FILE"),
    QStringLiteral(
        "create: makes the missing logger databases (both aliases when none is "
        "given), says of each\nwhether it made a new empty one or found one, and never "
        "touches one that already holds\ntables. Beside a logger database that no alias "
        "names (a name in databases.ini mistyped?)\nit makes none unless --new is given or "
        "the file is named itself.\nupgrade: adds to an existing logger database what a "
        "newer version keeps beside its\ntables (ledger, indexes, leak alerts), never a "
        "row.\ncheck: whether FILE is a sound logger "
        "database: its tables and\nSQLite's integrity check (exit status 0) or not (1), or cannot "
        "be opened by this user (3).\nbackup: a copy of an SQLite database. sql: the sqlite3 shell "
        "with the case fold loaded,\nor psql for a server.\nexport-gis: every "
        "logger with a position as a GeoJSON point for a GIS; the\nloggers without one are named "
        "in the summary.\nimport-positions: the positions of a CSV or GeoJSON file (reference, "
        "longitude,\nlatitude) into the loggers of those references, after a copy into backups/.")};

// A copy of an SQLite logger database with the engine's backup.
int backup(const QString& source, const QString& target) {
    const tplus::db::ConnectionSpec spec = tplus::db::resolveAlias(source);
    if (!spec.isSqlite()) {
        tplus::reportProblem(
            QStringLiteral("%1 is on a PostgreSQL server (%2): copy it with the server's pg_dump")
                .arg(source, spec.describe()));
        return 1;
    }
    // Opening a file that is not there would make an empty database.
    const tplus::db::SchemaCheck check = tplus::db::checkSchemaFile(spec.databaseName);
    if (!check.ok) {
        tplus::reportProblem(QStringLiteral("Nothing copied: %1").arg(check.reason));
        return 1;
    }
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(spec.databaseName).absoluteFilePath()) {
        tplus::reportProblem(
            QStringLiteral("Nothing copied: %1 is the database itself").arg(target));
        return 1;
    }
    try {
        auto connection = tplus::db::Connection::open(spec);
        tplus::db::saveDatabaseCopy(*connection, target);
    } catch (const tplus::Error& error) {
        tplus::reportProblem(error.text());
        return 1;
    }
    std::printf("%s: copied to %s\n", spec.databaseName.toLocal8Bit().constData(),
                target.toLocal8Bit().constData());
    return 0;
}

// The sqlite3 shell with the fold loaded, or psql; replaces this process.
int shell(const QString& aliasOrFile) {
    const tplus::db::ConnectionSpec spec = tplus::db::resolveAlias(aliasOrFile);
    if (!spec.refusal.isEmpty()) {
        tplus::reportProblem(QStringLiteral("%1: %2").arg(aliasOrFile, spec.refusal));
        return 1;
    }
    // The shell would make an empty database of a mistyped name.
    if (spec.isSqlite() && !QFileInfo(spec.databaseName).isFile()) {
        tplus::reportProblem(QStringLiteral("%1: file not found").arg(spec.databaseName));
        return 1;
    }
    const tplus::db::ShellCommand command = tplus::db::databaseShell(
        spec, QCoreApplication::applicationDirPath() + QStringLiteral("/tplus_fold"));
    std::vector<QByteArray> words{command.program.toLocal8Bit()};
    for (const QString& argument : command.arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> assignments;
    for (const QString& entry : command.environment.toStringList())
        assignments.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& entry : assignments)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    ::execvpe(argv.front(), argv.data(), envp.data());
    tplus::reportProblem(QStringLiteral("Cannot start %1: %2")
                             .arg(command.program, QString::fromLocal8Bit(std::strerror(errno))));
    return 1;
}

// An alias or file that holds a logger database: opening a file that is not
// there would make an empty one. Throws Error saying why not.
std::unique_ptr<tplus::db::Connection> openLoggerDatabase(const QString& aliasOrFile) {
    const tplus::db::ConnectionSpec spec = tplus::db::resolveAlias(aliasOrFile);
    if (spec.isSqlite()) {
        const tplus::db::SchemaCheck check = tplus::db::checkSchemaFile(spec.databaseName);
        if (!check.ok)
            throw tplus::OperationError(check.reason);
    }
    return tplus::db::Connection::open(spec);
}

// The loggers of an alias or file as GeoJSON for the utility's GIS.
int exportGis(const QString& source, const QString& target) {
    try {
        auto connection = openLoggerDatabase(source);
        const auto result =
            tplus::db::writeGisExport(*connection, target, tplus::Clock::currentDate());
        for (const QString& line : tplus::db::gisExportSummary(result, target))
            std::printf("%s\n", line.toLocal8Bit().constData());
    } catch (const tplus::Error& error) {
        tplus::reportProblem(QStringLiteral("Nothing exported: %1").arg(error.text()));
        return 1;
    }
    return 0;
}

// Positions from the GIS into the loggers of the same references.
int importPositions(const QString& target, const QString& file) {
    try {
        auto connection = openLoggerDatabase(target);
        const auto result = tplus::db::importPositions(
            *connection, file, [&] { return tplus::db::backUpDatabase(*connection); });
        for (const QString& line : tplus::db::positionImportSummary(result, file))
            std::printf("%s\n", line.toLocal8Bit().constData());
    } catch (const tplus::Error& error) {
        tplus::reportProblem(QStringLiteral("Nothing imported: %1").arg(error.text()));
        return 1;
    }
    return 0;
}

int usage() {
    std::fputs(tplus::usageText(kUsage).toLocal8Bit().constData(), stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (const auto code = tplus::answerHelpOrVersion(argc, argv, kUsage))
        return *code;
    tplus::setUpProgramLog(lcProvisioning());
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    // "create --new": a new empty database even beside another logger database.
    const bool createNew = arguments.value(1) == QLatin1String("create") &&
                           arguments.removeAll(QStringLiteral("--new")) > 0;
    if (const auto code = tplus::refuseUnknownOptions(arguments, kUsage))
        return *code;
    tplus::shareWhatThisProgramMakes(tplus::programDirectory());
    QStringList args = arguments.mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("create") || command == QLatin1String("upgrade")) {
        int status = 0;
        const auto results =
            command == QLatin1String("create")
                ? tplus::db::provisionAll(args, createNew ? tplus::db::NewDatabase::Allowed
                                                          : tplus::db::NewDatabase::BesideNoOther)
                : tplus::db::upgradeAll(args);
        for (const auto& r : results) {
            // A failure's text may name the place already.
            const QString line =
                r.message.contains(r.location)
                    ? QStringLiteral("%1: %2").arg(r.target, r.message)
                    : QStringLiteral("%1: %2 (%3)").arg(r.target, r.message, r.location);
            // A failure is an error of the log; what was done, the tool's answer.
            if (r.outcome == tplus::db::ProvisionOutcome::Failed) {
                tplus::reportProblem(line);
                status = 1;
            } else {
                std::printf("%s\n", line.toLocal8Bit().constData());
            }
        }
        return status;
    }
    if (command == QLatin1String("check") && args.size() == 1) {
        const QString file = args.first();
        const tplus::db::SchemaCheck check = tplus::db::checkSchemaFile(file);
        if (!check.ok) {
            std::printf("%s\n", check.reason.toLocal8Bit().constData());
            return check.unreadable ? 3 : 1;
        }
        const QStringList problems = tplus::db::integrityProblems(file);
        if (problems.isEmpty()) {
            std::printf("%s: a logger database, integrity check ok\n",
                        file.toLocal8Bit().constData());
            return 0;
        }
        for (const QString& problem : problems)
            std::printf("%s: %s\n", file.toLocal8Bit().constData(),
                        problem.toLocal8Bit().constData());
        return 1;
    }
    if (command == QLatin1String("sql") && args.size() == 1)
        return shell(args.first());
    if (command == QLatin1String("backup") && args.size() == 2)
        return backup(args.at(0), args.at(1));
    if (command == QLatin1String("export-gis") && args.size() == 2)
        return exportGis(args.at(0), args.at(1));
    if (command == QLatin1String("import-positions") && args.size() == 2)
        return importPositions(args.at(0), args.at(1));
    return usage();
}
