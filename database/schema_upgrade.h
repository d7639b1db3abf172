#pragma once

#include "connection.h"

#include <QStringList>

namespace tplus::db {

// Adds to a logger database what our schema holds beside the Part's tables
// (the processed-files ledger, the lookup indexes) when it is missing, in one
// transaction; never touches a row of the Part's tables. Returns the names
// added. Throws DatabaseError when the database is not one of our schema or
// a statement is refused (nothing is added then).
QStringList upgradeSchema(Connection& connection);

// Whether the index or table of that name exists.
bool hasIndex(Connection& connection, const QString& name);

} // namespace tplus::db
