#pragma once

#include "case_fold_name.h"
#include "connection.h"

#include <QString>

struct sqlite3;

namespace tplus::db {

// SQLite: registers the fold (Qt's QString::toCaseFolded) on the connection;
// every connection that writes the loggers or the readings needs it, since
// the indexes use it. Throws DatabaseError when the engine refuses.
void registerCaseFold(const ConnectionSpec& spec, const QSqlDatabase& database);
// The same on a connection of the engine's own interface (raw baselines);
// returns the engine's result code.
int registerCaseFold(sqlite3* handle);

// PostgreSQL: the statement that makes the fold as an immutable function
// (ICU's lower case, whatever the database's locale).
QString postgresCaseFoldFunction();

} // namespace tplus::db
