#pragma once

#include "connection.h"
#include "latest_values.h"

#include <QString>

#include <optional>
#include <vector>

namespace tplus::db {

// What the per-logger exports read and move on.

struct ExportLogger {
    QString reference;
    std::optional<int> day; // the stored day; none for a logger without one
};
// Every logger, in the table's order.
std::vector<ExportLogger> exportLoggers(Connection& connection);

// A reading later than its logger's stored day, as the export files show it.
struct NewReading {
    QString reference; // as stored with the reading
    QString dayText;   // short date form of the regional settings
    QString serial;
    QString level;
    QString spread;
    QString status;
    QString phoneNumber;
    ReadingValues values;
};
// The readings of a reference (without regard to case) later than the day,
// oldest first, so that the last one is the newest.
std::vector<NewReading> newReadings(Connection& connection, const QString& reference,
                                    std::optional<int> storedDay);

// Moves the loggers of the reference to the last exported reading, by the one
// rule of the latest values. Throws DatabaseError when the update is refused.
bool moveLoggerPast(Connection& connection, const QString& reference, const NewReading& last,
                    std::optional<int> storedDay);

} // namespace tplus::db
