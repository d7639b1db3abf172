#pragma once

#include "alias.h"

#include <QString>

namespace tplus::db {

// What keeps the user running this program from working on a database file,
// as one sentence naming the file (or its folder) and the permission the user
// lacks; empty when nothing does, and always for a database on a server.
// Writing needs the file writable; reading or writing a database in WAL mode
// also needs its folder writable for the "-wal" and "-shm" files beside it,
// unless both are there and writable already.
QString databaseAccessProblem(const ConnectionSpec& spec, bool writes);

} // namespace tplus::db
