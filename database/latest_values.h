#pragma once

#include "connection.h"

#include <QString>

#include <optional>

namespace tplus::db {

// The values a reading gives its logger: status, level, spread and day.
struct ReadingValues {
    qint64 status = 0;
    qint64 level = 0;
    qint64 spread = 0;
    int day = 0; // day number
};

// The one rule by which a reading becomes its logger's latest values, for
// the analyzer, the patrol import and the exports alike: a logger without a
// stored day takes it; otherwise the reading must not be older than the
// stored day, nor than the newest reading already stored for the logger.
bool readingBecomesLatest(std::optional<int> storedDay, std::optional<int> newestReadingDay,
                          int readingDay);

// Writes the latest values of the loggers of a serial, or of a reference
// (without regard to case), when the rule lets the reading in. Returns
// whether a row changed. Throws DatabaseError when the update is refused.
// By serial, the newest reading already stored is the update's own
// condition (no reading of the serial on a later day), so that the rule
// costs no select of its own.
bool followReadingBySerial(Connection& connection, qint64 serial, const ReadingValues& reading,
                           std::optional<int> storedDay);
// That update by serial and its values, for a store that runs it inside a
// statement of its own; the stored-day half of the rule must hold already.
QString followBySerialUpdate();
QVariantList followBySerialParams(qint64 serial, const ReadingValues& reading);
bool followReadingByReference(Connection& connection, const QString& reference,
                              const ReadingValues& reading, std::optional<int> storedDay);

} // namespace tplus::db
