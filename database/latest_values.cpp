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

QString followBySerialUpdate() {
    // A reading of the same day is no newer one (the reading just stored
    // passes), nor is one without a day.
    return QString::fromLatin1(kSetLatest) +
           QStringLiteral("WHERE nserie = ? AND NOT EXISTS (SELECT 1 FROM Recepcion_Tplus "
                          "WHERE nserie = ? AND fecha > ?)");
}

QVariantList followBySerialParams(qint64 serial, const ReadingValues& reading) {
    return latestParams(reading) << serial << serial << dayParam(reading.day);
}

bool followReadingBySerial(Connection& connection, qint64 serial, const ReadingValues& reading,
                           std::optional<int> storedDay) {
    if (!readingBecomesLatest(storedDay, std::nullopt, reading.day))
        return false;
    return ejecutaSQL(connection, followBySerialUpdate(), followBySerialParams(serial, reading),
                      QStringLiteral("Cannot update the latest values of logger %1").arg(serial)) >
           0;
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
