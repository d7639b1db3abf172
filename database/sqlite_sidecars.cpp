#include "sqlite_sidecars.h"

#include <QFile>
#include <QFileInfo>

namespace tplus::db {

void followDatabasePermissions(const QString& databaseFile) {
    const QFileInfo database(databaseFile);
    if (!database.isWritable())
        return;
    for (const char* suffix : {"-wal", "-shm"}) {
        const QFileInfo sidecar(databaseFile + QLatin1String(suffix));
        if (sidecar.exists() && !sidecar.isWritable())
            QFile::setPermissions(sidecar.filePath(), database.permissions());
    }
}

} // namespace tplus::db
