#pragma once

#include "connection.h"

#include <QString>
#include <QStringList>

namespace tplus::desktop {

class Dialogs;

inline constexpr int kKeptBackups = 10;
inline const char* const kBackupFolder = "backups";

// The copies of one database in backups/ of the program directory, oldest
// first. A copy is named by the database file and the time it was taken:
// "t+-20091201-100000000.mdb".
QStringList databaseBackups(const db::Connection& database);
// Where the next copy goes; makes the folder. Throws IoError.
QString newBackupPath(const db::Connection& database);
// Removes the oldest copies beyond the last kKeptBackups.
void keepLastBackups(const db::Connection& database);

// A copy of an SQLite database with the engine's backup, then the rotation;
// the copy's path. Empty for a server database, which is not copied here.
// Throws when the copy fails.
QString backUpDatabase(db::Connection& database);
// Before a change that cannot be undone: a copy with the engine's backup,
// then the rotation. Returns the copy's path. A server database is not
// copied here: the operator is told to use the server's backup, and the
// result is empty. A copy that fails throws, so the change does not happen.
QString backUpBeforeChange(db::Connection& database, Dialogs& dialogs);
// The operator's advice for a server database.
QString serverBackupAdvice(const db::Connection& database);

} // namespace tplus::desktop
