#include "statement_steps.h"

namespace tplus::db {

std::optional<QVariant> consultaValor(Connection& connection, const QString& sql,
                                      const QVariantList& params) {
    const Query rows = connection.query(sql, params);
    if (rows.eof())
        return std::nullopt;
    return rows.value(0);
}

int ejecutaSQL(Connection& connection, const QString& sql, const QVariantList& params,
               const QString& what) {
    if (!connection.exec(sql, params))
        throw DatabaseError(QStringLiteral("%1: %2").arg(what, connection.lastError()),
                            connection.lastRefusal());
    return connection.rowsAffected();
}

QString referenceMatches() {
    return QStringLiteral("tplus_fold(referencia_gis) = tplus_fold(?)");
}

std::optional<int> dayValue(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const int day = value.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return day;
}

} // namespace tplus::db
