#pragma once

#include "connection.h"

#include <QString>

namespace tplus::db {

// Copies an open SQLite database to a file with the engine's own backup, so
// the copy is consistent while another program writes; the target is
// replaced whole. Throws OperationError saying what failed on which file.
void saveDatabaseCopy(Connection& source, const QString& targetPath);

// Replaces the content of the open database by a database file of our
// schema. The file is checked first and refused before anything changes;
// the replaced content is kept in backupPath. Throws OperationError.
void loadDatabaseFile(Connection& target, const QString& sourcePath, const QString& backupPath);

// What the operator is told instead of Save As and Load when the database
// is on a server, whose own backup keeps it; empty for a database file.
QString serverBackupNotice(const Connection& connection);

// The file an SQLite connection works on (empty for another engine).
QString databaseFilePath(const Connection& connection);

} // namespace tplus::db
