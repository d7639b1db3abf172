#include "database_backups.h"

#include "clock.h"
#include "database_backup.h"
#include "dialogs.h"
#include "io_error.h"
#include "program_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tplus::desktop {

namespace {

QString backupDirectory() {
    return programPath(QString::fromLatin1(kBackupFolder));
}

// "t+" for t+.mdb: every copy of the file starts with it and a dash.
QString backupStem(const db::Connection& database) {
    return QFileInfo(db::databaseFilePath(database)).completeBaseName();
}

QString backupSuffix(const db::Connection& database) {
    const QString suffix = QFileInfo(db::databaseFilePath(database)).suffix();
    return suffix.isEmpty() ? QStringLiteral("mdb") : suffix;
}

} // namespace

QStringList databaseBackups(const db::Connection& database) {
    QDir folder(backupDirectory());
    const QString pattern = backupStem(database) + QStringLiteral("-*.") + backupSuffix(database);
    QStringList paths;
    // The time-stamped names sort in the order they were taken.
    for (const QString& name : folder.entryList({pattern}, QDir::Files, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

QString newBackupPath(const db::Connection& database) {
    if (!QDir().mkpath(backupDirectory()))
        throw IoError(
            cannotCreateFileText(backupDirectory(), QStringLiteral("The folder cannot be made")));
    const QString stamp = Clock::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    QString path = QDir(backupDirectory())
                       .filePath(QStringLiteral("%1-%2.%3")
                                     .arg(backupStem(database), stamp, backupSuffix(database)));
    // Two copies within one millisecond (a set clock) keep apart.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(backupDirectory())
                   .filePath(QStringLiteral("%1-%2-%3.%4")
                                 .arg(backupStem(database), stamp)
                                 .arg(n)
                                 .arg(backupSuffix(database)));
    return path;
}

void keepLastBackups(const db::Connection& database) {
    const QStringList copies = databaseBackups(database);
    for (qsizetype i = 0; i + kKeptBackups < copies.size(); ++i)
        QFile::remove(copies.at(i));
}

QString serverBackupAdvice(const db::Connection& database) {
    return QStringLiteral("\"%1\" is a server database (%2): no copy is kept here. Use the "
                          "server's own backup to be able to go back.")
        .arg(database.spec().alias, database.spec().describe());
}

QString backUpDatabase(db::Connection& database) {
    if (db::databaseFilePath(database).isEmpty())
        return QString();
    const QString path = newBackupPath(database);
    db::saveDatabaseCopy(database, path);
    keepLastBackups(database);
    return path;
}

QString backUpBeforeChange(db::Connection& database, Dialogs& dialogs) {
    if (db::databaseFilePath(database).isEmpty())
        dialogs.notice(serverBackupAdvice(database));
    return backUpDatabase(database);
}

} // namespace tplus::desktop
