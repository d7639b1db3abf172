#pragma once

#include <QString>

namespace tplus::db {

// SQLite makes the "-wal" and "-shm" files beside a database with the
// database file's permissions, and a connection opened while that file was
// read-only leaves them read-only: the database then stays read-only after
// its file is writable again. Gives them the permissions of a writable
// database file once more (files this process cannot change stay as they are,
// and the refusal of the first write names the database).
void followDatabasePermissions(const QString& databaseFile);

} // namespace tplus::db
