#include "report_queries.h"

namespace tplus::desktop {

PatrolReportData loadPatrolReportData(db::Connection& connection) {
    PatrolReportData data;
    data.databaseName = connection.spec().alias.isEmpty()
                            ? connection.spec().describe()
                            : connection.spec().alias + QStringLiteral(" (") +
                                  connection.spec().describe() + QLatin1Char(')');
    db::Query q = connection.query(QStringLiteral("SELECT referencia_gis, nserie, fecha, nivel, "
                                                  "dispersion, estado, nserierep FROM Tarvolin"));
    for (; !q.eof(); q.next()) {
        ReportLogger logger;
        logger.reference = q.asText(0);
        logger.serial = q.asText(1);
        if (!q.isNull(2))
            logger.day = q.asDayNumber(2);
        logger.level = q.asText(3);
        logger.spread = q.asText(4);
        logger.estado = q.asText(5);
        logger.repeater = q.asInteger(6);
        data.loggers.push_back(logger);
    }
    return data;
}

} // namespace tplus::desktop
