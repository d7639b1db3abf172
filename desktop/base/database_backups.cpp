#include "database_backups.h"

#include "database_backup.h"
#include "dialogs.h"

namespace tplus::desktop {

QString serverBackupAdvice(const db::Connection& database) {
    return QStringLiteral("\"%1\" is a server database (%2): no copy is kept here. Use the "
                          "server's own backup to be able to go back.")
        .arg(database.spec().alias, database.spec().describe());
}

QString backUpBeforeChange(db::Connection& database, Dialogs& dialogs) {
    if (db::databaseFilePath(database).isEmpty())
        dialogs.notice(serverBackupAdvice(database));
    return backUpDatabase(database);
}

} // namespace tplus::desktop
