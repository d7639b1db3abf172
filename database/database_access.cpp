#include "database_access.h"

#include <QDir>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace tplus::db {

namespace {

QString userName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(::geteuid());
}

// access() asks with the effective user, as the engine's own open does, and
// knows read-only mounts.
bool may(const QString& path, int mode) {
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

bool sidecarsWritable(const QString& file) {
    for (const char* suffix : {"-wal", "-shm"})
        if (!may(file + QLatin1String(suffix), R_OK | W_OK))
            return false;
    return true;
}

} // namespace

QString databaseAccessProblem(const ConnectionSpec& spec, bool writes) {
    if (!spec.isSqlite() || !QFileInfo::exists(spec.databaseName))
        return QString();
    const QString file = QDir::toNativeSeparators(spec.databaseName);
    // A file named as itself needs no alias in front.
    const QString what = QFileInfo(spec.alias).absoluteFilePath() == spec.databaseName
                             ? file
                             : QStringLiteral("\"%1\" (%2)").arg(spec.alias, file);
    const QString lead =
        QStringLiteral("Cannot open database %1: user \"%2\" has ").arg(what, userName());
    if (!may(spec.databaseName, R_OK))
        return lead + QStringLiteral("no read permission on the file %1").arg(file);
    if (writes && !may(spec.databaseName, W_OK))
        return lead + QStringLiteral("no write permission on the file %1").arg(file);
    const QString folder = QFileInfo(spec.databaseName).absolutePath();
    if (!may(folder, W_OK | X_OK) && !sidecarsWritable(spec.databaseName))
        return lead + QStringLiteral("no write permission on its folder %1, where the database "
                                     "keeps its -wal and -shm files")
                          .arg(QDir::toNativeSeparators(folder));
    return QString();
}

} // namespace tplus::db
