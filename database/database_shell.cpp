#include "database_shell.h"

#include "case_fold.h"

#include <sqlite3.h>

namespace tplus::db {

namespace {

// One libpq keyword value, quoted so that spaces or quotes stay inside it.
QString keyword(const char* name, const QString& value) {
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QStringLiteral("%1='%2'").arg(QLatin1String(name), quoted);
}

} // namespace

ShellCommand databaseShell(const ConnectionSpec& spec, const QString& foldExtension) {
    ShellCommand command;
    command.environment = QProcessEnvironment::systemEnvironment();
    if (spec.isSqlite()) {
        command.program = QStringLiteral("sqlite3");
        command.arguments = {QStringLiteral("-cmd"),
                             QStringLiteral(".load '%1'").arg(foldExtension), spec.databaseName};
        return command;
    }
    QStringList words{keyword("dbname", spec.databaseName)};
    if (!spec.host.isEmpty())
        words << keyword("host", spec.host);
    if (spec.port > 0)
        words << keyword("port", QString::number(spec.port));
    if (!spec.user.isEmpty())
        words << keyword("user", spec.user);
    command.program = QStringLiteral("psql");
    command.arguments = {words.join(QLatin1Char(' '))};
    if (!spec.password.isEmpty())
        command.environment.insert(QStringLiteral("PGPASSWORD"), spec.password);
    return command;
}

QStringList integrityProblems(const QString& path) {
    sqlite3* handle = nullptr;
    const QByteArray file = path.toUtf8();
    int rc = sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    QStringList problems;
    if (rc == SQLITE_OK)
        rc = registerCaseFold(handle);
    sqlite3_stmt* statement = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &statement, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW)
            break;
        const QString line =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (rc != SQLITE_DONE)
        problems << QStringLiteral("%1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(handle)));
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return problems;
}

} // namespace tplus::db
