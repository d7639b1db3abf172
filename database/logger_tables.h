#pragma once

#include "connection.h"

namespace tplus::db {

// Empties the loggers, the repeaters and the readings, in this order, in one
// transaction: a refusal leaves all three as they were and throws
// DatabaseError. Almacen and ftp keep their rows.
void emptyLoggerTables(Connection& connection);

} // namespace tplus::db
