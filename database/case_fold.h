#pragma once

#include "connection.h"

#include <QString>

struct sqlite3;

namespace tplus::db {

// References match without regard to case, for every letter: both sides are
// folded with Unicode case folding ("PEÑA", "PEñA" and "pEña" are "peña").
// The function carries this name on both engines, so the statements and the
// indexes built on it read the same.
inline const char* const kCaseFoldFunction = "tplus_fold";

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
