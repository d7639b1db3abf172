#include "logger_filters.h"

#include "day_count.h"

namespace tplus::desktop {

namespace {

QStringList firstColumn(db::Query q) {
    QStringList values;
    for (; !q.eof(); q.next())
        values.append(q.asText(0));
    return values;
}

QStringList firstColumn(db::Connection& connection, const BoundStatement& statement) {
    return firstColumn(connection.query(statement.sql, statement.params));
}

// A missing latest patrol day matches no date, as the empty text did.
QVariant dayOrNull(const std::optional<int>& day) {
    return day ? QVariant(*day) : QVariant(QMetaType::fromType<int>());
}

const char* const kDistinctReadings = "select distinct referencia_gis from Recepcion_Tplus";

} // namespace

BoundStatement clausulaFecha(const QString& base, const DateSelection& dates) {
    if (dates.range)
        return {base + QStringLiteral(" where fecha >= ? AND fecha <= ?"),
                {toDayNumber(dates.from.date()), toDayNumber(dates.to.date())}};
    return {base + QStringLiteral(" where fecha = ?"), {toDayNumber(dates.from.date())}};
}

QStringList allTarvolinReferences(db::Connection& connection) {
    return firstColumn(connection.query(QStringLiteral(
        "SELECT distinct referencia_gis FROM Tarvolin order by referencia_gis asc")));
}

std::optional<int> latestPatrolDay(db::Connection& connection) {
    db::Query q = connection.query(QStringLiteral(
        "SELECT fecha FROM Tarvolin where nserierep = 0 order by fecha desc LIMIT 1"));
    if (q.eof() || q.isNull(0))
        return std::nullopt;
    return q.asDayNumber(0);
}

QStringList leakReferences(db::Connection& connection) {
    const std::optional<int> latest = latestPatrolDay(connection);
    // AND binds before OR: every status 1, plus status 3 of the latest patrol.
    QStringList references = firstColumn(
        connection,
        {QStringLiteral("SELECT distinct referencia_gis FROM Tarvolin where (estado = 1) OR "
                        "(estado = 3) AND fecha = ?"),
         {dayOrNull(latest)}});
    references += firstColumn(connection.query(QStringLiteral(
        "SELECT distinct referencia_gis FROM Tarvolin where (estado = 1) and nserierep <> 0")));
    return references;
}

QStringList missedReferences(db::Connection& connection) {
    const std::optional<int> latest = latestPatrolDay(connection);
    QStringList references = firstColumn(
        connection, {QStringLiteral("SELECT distinct referencia_gis FROM Tarvolin where "
                                    "nserierep = 0 AND fecha <> ?"),
                     {dayOrNull(latest)}});
    references += firstColumn(connection.query(
        QStringLiteral("SELECT distinct referencia_gis FROM Tarvolin where ((estado = 2) OR "
                       "(estado = 3)) AND (nserierep <> 0)")));
    return references;
}

QStringList searchByDate(db::Connection& connection, const DateSelection& dates) {
    BoundStatement statement = clausulaFecha(QString::fromLatin1(kDistinctReadings), dates);
    statement.sql += QStringLiteral(" order by referencia_gis asc");
    return firstColumn(connection, statement);
}

QStringList searchLeak(db::Connection& connection, const DateSelection& dates) {
    BoundStatement statement = clausulaFecha(QString::fromLatin1(kDistinctReadings), dates);
    statement.sql += QStringLiteral(" AND (estado = 1) order by referencia_gis asc");
    return firstColumn(connection, statement);
}

QStringList searchMissed(db::Connection& connection, const QDate& day) {
    const QStringList readThatDay =
        firstColumn(connection, {QString::fromLatin1(kDistinctReadings) +
                                     QStringLiteral(" where fecha = ? order by referencia_gis asc"),
                                 {toDayNumber(day)}});
    QStringList missed;
    // Exact, case-sensitive comparison of the references.
    for (const QString& reference : allTarvolinReferences(connection))
        if (!readThatDay.contains(reference, Qt::CaseSensitive))
            missed.append(reference);
    return missed;
}

} // namespace tplus::desktop
