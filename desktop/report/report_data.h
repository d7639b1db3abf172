#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace tplus::desktop {

// One logger of the report's database, with its latest values as stored.
struct ReportLogger {
    QString reference;
    QString serial;
    std::optional<int> day; // fecha, a day number
    QString level;
    QString spread;
    QString estado;      // as text; empty when not stored
    qint64 repeater = 0; // nserierep: 0 for patrol loggers
};

// What a patrol report is made of.
struct PatrolReportData {
    QString databaseName; // alias and where it leads, never a password
    std::vector<ReportLogger> loggers;
};

} // namespace tplus::desktop
