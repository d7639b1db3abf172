#pragma once

#include "connection.h"

#include <QString>
#include <QStringList>

namespace tplus::db {

// The store of known logger serials, table Almacen. Its column is a number:
// a serial written with a leading zero reads back one digit shorter.

// Every stored serial as text, in serial order.
QStringList almacenSerials(Connection& database);
// Stores one serial of digits; false when the database refuses it.
bool insertAlmacenSerial(Connection& database, const QString& serial);
// Removes every row of that serial; false when the database refuses it.
bool deleteAlmacenSerial(Connection& database, const QString& serial);

} // namespace tplus::db
