#pragma once

#include "connection.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace tplus::db {

// The two statement steps every store is made of.

// The first column of the first row, or nothing when the select yields no
// row. Throws DatabaseError when the select is refused.
std::optional<QVariant> consultaValor(Connection& connection, const QString& sql,
                                      const QVariantList& params = {});

// Runs an insert, update or delete. A refusal throws DatabaseError, its text
// starting with `what`, so that the sequence around it is rolled back whole.
// Returns the rows changed.
int ejecutaSQL(Connection& connection, const QString& sql, const QVariantList& params,
               const QString& what);

// A reference matched without regard to case, against one bound value:
// "<fold>(referencia_gis) = <fold>(?)". The same fold backs the indexes.
QString referenceMatches();

// A day column's value: none for a row without a day.
std::optional<int> dayValue(const QVariant& value);

} // namespace tplus::db
