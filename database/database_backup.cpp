#include "database_backup.h"

#include "io_error.h"
#include "schema.h"
#include "schema_upgrade.h"
#include "sqlite_handle.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tplus::db {

namespace {

// Waits out a writer that holds the database for a moment.
constexpr int kBusyRetries = 200;
constexpr int kBusySleepMs = 50;

sqlite3* sqliteHandle(Connection& connection, const QString& purpose) {
    if (!connection.spec().isSqlite())
        throw OperationError(
            QStringLiteral("%1 works on database files only; \"%2\" is %3")
                .arg(purpose, connection.spec().alias, connection.spec().describe()));
    sqlite3* raw = sqliteHandleOf(connection.database());
    if (!raw)
        throw OperationError(QStringLiteral("%1: database \"%2\" is not open")
                                 .arg(purpose, connection.spec().alias));
    return raw;
}

// One whole copy from source to destination; an error text when it failed.
QString backup(sqlite3* destination, sqlite3* source) {
    sqlite3_backup* job = sqlite3_backup_init(destination, "main", source, "main");
    if (!job)
        return QString::fromUtf8(sqlite3_errmsg(destination));
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < kBusyRetries; ++attempt) {
        rc = sqlite3_backup_step(job, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(kBusySleepMs);
    }
    sqlite3_backup_finish(job);
    if (rc != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(" (") +
               QString::fromUtf8(sqlite3_errmsg(destination)) + QLatin1Char(')');
    return QString();
}

class SqliteFile {
public:
    SqliteFile(const QString& path, int flags) {
        const QByteArray name = QFile::encodeName(path);
        m_rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
        if (m_db)
            sqlite3_busy_timeout(m_db, 10000);
    }
    ~SqliteFile() {
        if (m_db)
            sqlite3_close(m_db);
    }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool ok() const { return m_rc == SQLITE_OK; }
    QString error() const {
        return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                    : QString::fromUtf8(sqlite3_errstr(m_rc));
    }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_ERROR;
};

// Copies into a fresh file beside the target, then renames it over the
// target, so a failed copy never leaves half a file under the chosen name.
void copyToFile(sqlite3* source, const QString& label, const QString& targetPath) {
    const QString partPath = targetPath + QStringLiteral(".part");
    QFile::remove(partPath);
    {
        SqliteFile part(partPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!part.ok())
            throw IoError(cannotCreateFileText(targetPath, part.error()));
        const QString why = backup(part.handle(), source);
        if (!why.isEmpty()) {
            QFile::remove(partPath);
            throw IoError(
                QStringLiteral("Cannot copy %1 to \"%2\": %3").arg(label, targetPath, why));
        }
        // A copy is one plain file, whatever journal the original keeps.
        sqlite3_exec(part.handle(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    // The copy holds the FTP password as the original does: never for others,
    // whatever the umask of whoever made it.
    QFile::setPermissions(
        partPath, QFile::permissions(partPath) &
                      ~(QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QByteArray from = QFile::encodeName(partPath);
    const QByteArray to = QFile::encodeName(targetPath);
    if (std::rename(from.constData(), to.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partPath);
        throw IoError(cannotCreateFileText(targetPath, reason));
    }
}

} // namespace

QString serverBackupNotice(const Connection& connection) {
    if (!connection.spec().databaseFile().isEmpty())
        return QString();
    return QStringLiteral("Database \"%1\" is on the PostgreSQL server %2. Save As and Load work "
                          "on database files only: back it up and restore it with the server's "
                          "own tools, pg_dump and pg_restore. Nothing was changed.")
        .arg(connection.spec().alias, connection.spec().describe());
}

QString databaseFilePath(const Connection& connection) {
    return connection.spec().databaseFile();
}

void saveDatabaseCopy(Connection& source, const QString& targetPath) {
    sqlite3* handle = sqliteHandle(source, QStringLiteral("Save As"));
    copyToFile(handle, QStringLiteral("database \"%1\"").arg(source.spec().alias), targetPath);
}

void loadDatabaseFile(Connection& target, const QString& sourcePath, const QString& backupPath) {
    sqlite3* live = sqliteHandle(target, QStringLiteral("Load"));
    const SchemaCheck check = checkSchemaFile(sourcePath);
    if (!check.ok)
        throw OperationError(check.reason + QStringLiteral("; the database was not changed"));
    const QFileInfo source(sourcePath);
    if (source.canonicalFilePath() == QFileInfo(databaseFilePath(target)).canonicalFilePath())
        throw OperationError(
            QStringLiteral("\"%1\" is the database in use; nothing was loaded").arg(sourcePath));

    // Take the chosen file first: it may be the backup that is about to be replaced.
    const QString stagedPath = databaseFilePath(target) + QStringLiteral(".loading");
    {
        SqliteFile chosen(sourcePath, SQLITE_OPEN_READONLY);
        if (!chosen.ok())
            throw IoError(QStringLiteral("Cannot open \"%1\": %2").arg(sourcePath, chosen.error()));
        copyToFile(chosen.handle(), QStringLiteral("\"%1\"").arg(sourcePath), stagedPath);
    }
    try {
        copyToFile(live, QStringLiteral("database \"%1\"").arg(target.spec().alias), backupPath);
        SqliteFile staged(stagedPath, SQLITE_OPEN_READWRITE);
        if (!staged.ok())
            throw IoError(QStringLiteral("Cannot open \"%1\": %2").arg(stagedPath, staged.error()));
        const QString why = backup(live, staged.handle());
        if (!why.isEmpty())
            throw OperationError(QStringLiteral("Cannot load \"%1\" into database \"%2\": %3")
                                     .arg(sourcePath, target.spec().alias, why));
    } catch (...) {
        QFile::remove(stagedPath);
        throw;
    }
    QFile::remove(stagedPath);
    // A file saved before the ledger and the indexes existed gets them now.
    upgradeSchema(target);
}

} // namespace tplus::db
