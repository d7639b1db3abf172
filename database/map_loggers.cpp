#include "map_loggers.h"

#include "statement_steps.h"

namespace tplus::db {

std::optional<MapLogger> mapLogger(Connection& connection, const QString& reference,
                                   bool withPosition) {
    // Found through the index of the folded reference; the exact comparison is
    // made on what comes back (in the statement it would read the whole table).
    const QString position = withPosition ? QStringLiteral("(coordy <> '0') and (coordx <> '0')")
                                          : QStringLiteral("(coordy = '0') and (coordx = '0')");
    Query row = connection.query(
        QStringLiteral("SELECT coordy,coordx,referencia_gis,estado,fecha,nivel,dispersion FROM "
                       "Tarvolin where ") +
            position + QStringLiteral(" and ") + referenceMatches() + QStringLiteral(" order by n"),
        {reference});
    while (!row.eof() && row.asText(2) != reference)
        row.next();
    if (row.eof())
        return std::nullopt;
    return MapLogger{row.asText(0),     row.asText(1), row.asText(2), row.asText(3),
                     row.asDateText(4), row.asText(5), row.asText(6)};
}

} // namespace tplus::db
