#include "export_store.h"

#include "statement_steps.h"

namespace tplus::db {

std::vector<ExportLogger> exportLoggers(Connection& connection) {
    std::vector<ExportLogger> loggers;
    for (Query q = connection.query(QStringLiteral("SELECT referencia_gis, fecha FROM Tarvolin"));
         !q.eof(); q.next())
        loggers.push_back({q.asText(0), dayValue(q.value(1))});
    return loggers;
}

std::vector<NewReading> newReadings(Connection& connection, const QString& reference,
                                    std::optional<int> storedDay) {
    std::vector<NewReading> readings;
    // A logger without a stored day gives day 0: all of its readings.
    for (Query q = connection.query(
             QStringLiteral("SELECT referencia_gis, fecha, nserie, nivel, dispersion, estado, "
                            "telefono FROM Recepcion_Tplus WHERE ") +
                 referenceMatches() + QStringLiteral(" AND fecha > ? ORDER BY fecha ASC"),
             {reference, dayParam(storedDay.value_or(0))});
         !q.eof(); q.next()) {
        NewReading r{q.asText(0), q.asDateText(1), q.asText(2), q.asText(3),
                     q.asText(4), q.asText(5),     q.asText(6), {}};
        r.values = {q.asInteger(5), q.asInteger(3), q.asInteger(4), q.asDayNumber(1)};
        readings.push_back(std::move(r));
    }
    return readings;
}

bool moveLoggerPast(Connection& connection, const QString& reference, const NewReading& last,
                    std::optional<int> storedDay) {
    return followReadingByReference(connection, reference, last.values, storedDay);
}

} // namespace tplus::db
