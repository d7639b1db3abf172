#pragma once

#include "backup_rotation.h"
#include "connection.h"

#include <QString>
#include <QStringList>

namespace tplus::desktop {

class Dialogs;

// The copies in backups/ of the program directory, kept by the database
// layer for every program that changes a database in place.
using db::backUpDatabase;
using db::databaseBackups;
using db::kBackupFolder;
using db::keepLastBackups;
using db::kKeptBackups;
using db::newBackupPath;

// Before a change that cannot be undone: a copy with the engine's backup,
// then the rotation. Returns the copy's path. A server database is not
// copied here: the operator is told to use the server's backup, and the
// result is empty. A copy that fails throws, so the change does not happen.
QString backUpBeforeChange(db::Connection& database, Dialogs& dialogs);
// The operator's advice for a server database.
QString serverBackupAdvice(const db::Connection& database);

} // namespace tplus::desktop
