#pragma once

#include "connection.h"

#include <QString>
#include <QStringList>

namespace tplus::db {

inline constexpr int kKeptBackups = 10;
inline const char* const kBackupFolder = "backups";

// The copies of one database in backups/ of the program directory, oldest
// first. A copy is named by the database file and the time it was taken:
// "t+-20091201-100000000.mdb".
QStringList databaseBackups(const Connection& database);
// Where the next copy goes; makes the folder. Throws IoError.
QString newBackupPath(const Connection& database);
// Removes the oldest copies beyond the last kKeptBackups.
void keepLastBackups(const Connection& database);

// A copy of an SQLite database with the engine's backup, then the rotation;
// the copy's path. Empty for a server database, which is not copied here.
// Throws when the copy fails.
QString backUpDatabase(Connection& database);

} // namespace tplus::db
