#include "latest_values.h"

#include "statement_steps.h"

namespace tplus::db {

namespace {

const char* const kSetLatest =
    "UPDATE Tarvolin SET estado = ?, nivel = ?, dispersion = ?, fecha = ? ";

QVariantList latestParams(const ReadingValues& reading) {
    return {reading.status, reading.level, reading.spread, dayParam(reading.day)};
}

} // namespace

bool readingBecomesLatest(std::optional<int> storedDay, std::optional<int> newestReadingDay,
                          int readingDay) {
    if (storedDay && readingDay < *storedDay)
        return false;
    if (newestReadingDay && readingDay < *newestReadingDay)
        return false;
    return true;
}

bool followReadingBySerial(Connection& connection, qint64 serial, const ReadingValues& reading,
                           std::optional<int> storedDay, std::optional<int> newestReadingDay) {
    if (!readingBecomesLatest(storedDay, newestReadingDay, reading.day))
        return false;
    return ejecutaSQL(
               connection, QString::fromLatin1(kSetLatest) + QStringLiteral("WHERE nserie = ?"),
               latestParams(reading) << serial,
               QStringLiteral("Cannot update the latest values of logger %1").arg(serial)) > 0;
}

bool followReadingByReference(Connection& connection, const QString& reference,
                              const ReadingValues& reading, std::optional<int> storedDay) {
    if (!readingBecomesLatest(storedDay, std::nullopt, reading.day))
        return false;
    return ejecutaSQL(
               connection,
               QString::fromLatin1(kSetLatest) + QStringLiteral("WHERE ") + referenceMatches(),
               latestParams(reading) << reference,
               QStringLiteral("Cannot update the latest values of logger \"%1\"").arg(reference)) >
           0;
}

} // namespace tplus::db
