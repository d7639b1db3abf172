#include "report_queries.h"

#include "logger_lists.h"

namespace tplus::desktop {

PatrolReportData loadPatrolReportData(db::Connection& connection) {
    PatrolReportData data;
    data.databaseName = connection.spec().alias.isEmpty()
                            ? connection.spec().describe()
                            : connection.spec().alias + QStringLiteral(" (") +
                                  connection.spec().describe() + QLatin1Char(')');
    for (const db::LoggerSummary& s : db::loggerSummaries(connection))
        data.loggers.push_back(
            {s.reference, s.serial, s.day, s.level, s.spread, s.status, s.repeater});
    return data;
}

} // namespace tplus::desktop
