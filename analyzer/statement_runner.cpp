#include "statement_runner.h"

namespace tplus::analyzer {

std::optional<QVariant> consultaValor(db::Connection& connection, const QString& sql,
                                      const QVariantList& params) {
    const db::Query rows = connection.query(sql, params);
    if (rows.eof())
        return std::nullopt;
    return rows.value(0);
}

bool ejecutaSQL(db::Connection& connection, const QString& sql, const QVariantList& params) {
    return connection.exec(sql, params);
}

} // namespace tplus::analyzer
