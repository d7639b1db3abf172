#pragma once

#include "connection.h"

#include <QString>

namespace tplus::test {

// An ORDER BY key that gives the rows of a table in the order they were
// inserted, for tables whose rows a test only inserts (an update moves a
// row to the end on PostgreSQL).
inline QString insertionOrder(const db::Connection& connection) {
    return connection.spec().isSqlite() ? QStringLiteral("rowid") : QStringLiteral("ctid");
}

} // namespace tplus::test
