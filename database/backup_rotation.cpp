#include "backup_rotation.h"

#include "clock.h"
#include "database_backup.h"
#include "io_error.h"
#include "program_directory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tplus::db {

namespace {

QString backupDirectory() {
    return programPath(QString::fromLatin1(kBackupFolder));
}

// "t+" for t+.mdb: every copy of the file starts with it and a dash.
QString backupStem(const Connection& database) {
    return QFileInfo(databaseFilePath(database)).completeBaseName();
}

QString backupSuffix(const Connection& database) {
    const QString suffix = QFileInfo(databaseFilePath(database)).suffix();
    return suffix.isEmpty() ? QStringLiteral("mdb") : suffix;
}

} // namespace

QStringList databaseBackups(const Connection& database) {
    QDir folder(backupDirectory());
    const QString pattern = backupStem(database) + QStringLiteral("-*.") + backupSuffix(database);
    QStringList paths;
    // The time-stamped names sort in the order they were taken.
    for (const QString& name : folder.entryList({pattern}, QDir::Files, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

QString newBackupPath(const Connection& database) {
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

void keepLastBackups(const Connection& database) {
    const QStringList copies = databaseBackups(database);
    for (qsizetype i = 0; i + kKeptBackups < copies.size(); ++i)
        QFile::remove(copies.at(i));
}

QString backUpDatabase(Connection& database) {
    if (databaseFilePath(database).isEmpty())
        return QString();
    const QString path = newBackupPath(database);
    saveDatabaseCopy(database, path);
    keepLastBackups(database);
    return path;
}

} // namespace tplus::db
