#pragma once

#include <QSqlDatabase>

struct sqlite3;

namespace tplus::db {

// The engine's own handle behind an open Qt SQLite connection; null for
// another engine or a connection that is not open.
sqlite3* sqliteHandleOf(const QSqlDatabase& database);

} // namespace tplus::db
