#pragma once

#include "connection.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace tplus::analyzer {

// The first column of the first row, or nothing when the select yields no
// row. A select the database refuses throws db::DatabaseError.
std::optional<QVariant> consultaValor(db::Connection& connection, const QString& sql,
                                      const QVariantList& params = {});

// Runs an insert, update or delete; a refused statement is skipped (the
// connection writes the refusal to standard error) and false is returned.
bool ejecutaSQL(db::Connection& connection, const QString& sql, const QVariantList& params = {});

} // namespace tplus::analyzer
