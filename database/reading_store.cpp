#include "reading_store.h"

#include "clock.h"
#include "statement_steps.h"
#include "transaction.h"

#include <algorithm>

namespace tplus::db {

namespace {

const char* const kReadingColumns =
    "INSERT INTO Recepcion_Tplus(DT,nserie,nivel,dispersion,estado,fecha,telefono,ecurep,"
    "referencia_gis) VALUES ";
const char* const kReadingValues = "(?,?,?,?,?,?,?,?,?)";
const QString kInsertReading =
    QString::fromLatin1(kReadingColumns) + QString::fromLatin1(kReadingValues);

QVariantList readingParams(const ReportReading& reading, const QString& reference) {
    const ReadingValues& v = reading.values;
    return {dayParam(reading.storageDay),
            reading.serial,
            v.level,
            v.spread,
            v.status,
            dayParam(v.day),
            reading.phoneNumber,
            reading.repeaterSerial,
            reference};
}

// The reading row and the logger's latest values. A server takes both in one
// statement: a round trip each would be most of the time of a report.
bool insertAndFollow(Connection& connection, const ReportReading& reading,
                     const QString& reference) {
    const QString what =
        QStringLiteral("Cannot store the reading of logger %1").arg(reading.serial);
    if (connection.spec().isSqlite()) {
        ejecutaSQL(connection, kInsertReading, readingParams(reading, reference), what);
        return ejecutaSQL(connection, followBySerialUpdate(),
                          followBySerialParams(reading.serial, reading.values),
                          QStringLiteral("Cannot update the latest values of logger %1")
                              .arg(reading.serial)) > 0;
    }
    // The update's condition does not see the row inserted beside it, and
    // needs not: a reading of the same day is no newer one.
    const std::optional<QVariant> updated = consultaValor(
        connection,
        QStringLiteral("WITH latest AS (") + followBySerialUpdate() +
            QStringLiteral(" RETURNING 1) ") + kInsertReading +
            QStringLiteral(" RETURNING (SELECT count(*) FROM latest)"),
        followBySerialParams(reading.serial, reading.values) + readingParams(reading, reference));
    if (!updated)
        throw DatabaseError(what + QStringLiteral(": the server stored no row"));
    return updated->toLongLong() > 0;
}

LoggerState loggerStateOf(const Query& row, int first) {
    return {row.asText(first), dayValue(row.value(first + 1)), isLeakCode(row.value(first + 2)),
            row.asText(first + 3), row.asText(first + 4)};
}

std::optional<LoggerState> readLogger(Connection& connection, qint64 serial) {
    const Query logger = connection.query(
        QStringLiteral("SELECT referencia_gis, fecha, estado, coordx, coordy FROM Tarvolin WHERE "
                       "nserie = ? LIMIT 1") +
            connection.rowLock(),
        {serial});
    if (logger.eof())
        return std::nullopt;
    return loggerStateOf(logger, 0);
}

// The leak alert of a reading that turned its logger (no leak before, or
// new) into one. The row lock taken before makes a second writer of the
// logger see this state.
void raiseLeakAlert(Connection& connection, const ReportReading& reading,
                    StoredReportReading& stored, const std::optional<LoggerState>& logger) {
    const ReadingValues& v = reading.values;
    if (!reading.alertTo || !reading.alertTo->any() || !stored.loggerUpdated ||
        (logger && logger->leak) || !isLeakCode(v.status))
        return;
    LeakAlert alert;
    alert.raisedAt = Clock::currentDateTime();
    alert.serial = reading.serial;
    alert.reference = stored.reference;
    alert.level = static_cast<int>(v.level);
    alert.spread = static_cast<int>(v.spread);
    alert.day = v.day;
    alert.coordx = logger ? logger->coordx : QStringLiteral("0");
    alert.coordy = logger ? logger->coordy : QStringLiteral("0");
    alert.sms = reading.alertTo->sms;
    alert.mail = reading.alertTo->mail;
    recordLeakAlert(connection, alert);
    stored.alertRaised = true;
}

// The file's loggers as this reading left its logger.
void follow(std::optional<LoggerState>* known, const std::optional<LoggerState>& logger,
            const StoredReportReading& stored, const ReadingValues& v) {
    if (!known)
        return;
    LoggerState now = logger.value_or(LoggerState{stored.reference, v.day, isLeakCode(v.status),
                                                  QStringLiteral("0"), QStringLiteral("0")});
    if (stored.loggerUpdated) {
        now.day = v.day;
        now.leak = isLeakCode(v.status);
    }
    *known = std::move(now);
}

} // namespace

FileLoggers::FileLoggers(Connection& connection, std::vector<qint64> serials) {
    std::sort(serials.begin(), serials.end());
    serials.erase(std::unique(serials.begin(), serials.end()), serials.end());
    if (serials.empty())
        return;
    QString sql = QStringLiteral(
        "SELECT nserie, referencia_gis, fecha, estado, coordx, coordy FROM Tarvolin WHERE "
        "nserie IN (?");
    QVariantList params;
    for (qint64 serial : serials) {
        if (!params.isEmpty())
            sql += QStringLiteral(",?");
        params << serial;
        m_loggers.emplace(serial, std::nullopt);
    }
    sql += QStringLiteral(") ORDER BY nserie") + connection.rowLock();
    for (Query rows = connection.query(sql, params); !rows.eof(); rows.next()) {
        auto it = m_loggers.find(rows.asInteger(0));
        // One row a serial, as the single select's LIMIT 1 takes it.
        if (it != m_loggers.end() && !it->second)
            it->second = loggerStateOf(rows, 1);
    }
}

std::optional<LoggerState>* FileLoggers::find(qint64 serial) {
    const auto it = m_loggers.find(serial);
    return it == m_loggers.end() ? nullptr : &it->second;
}

StoredReportReading storeReportReading(Connection& connection, const ReportReading& reading) {
    // A message file's transaction ends whole when one of its readings fails:
    // a savepoint a reading would copy every page it touches once more.
    Transaction transaction(connection, Transaction::Nested::Joins);
    StoredReportReading stored;
    const qint64 serial = reading.serial;
    const ReadingValues& v = reading.values;

    std::optional<LoggerState>* known = reading.loggers ? reading.loggers->find(serial) : nullptr;
    const std::optional<LoggerState> logger = known ? *known : readLogger(connection, serial);
    std::optional<int> storedDay;
    if (logger) {
        stored.reference = logger->reference;
        storedDay = logger->day;
    } else {
        stored.reference = QString::number(serial);
        ejecutaSQL(connection,
                   QStringLiteral("INSERT INTO Tarvolin(nserie,coordx,coordy,nserierep,estado,"
                                  "referencia_gis,telefono,fecha) VALUES (?,'0','0',?,?,?,?,?)"),
                   {serial, reading.repeaterSerial, v.status, stored.reference, reading.phoneNumber,
                    dayParam(v.day)},
                   QStringLiteral("Cannot store the new logger %1").arg(serial));
        stored.loggerCreated = true;
        storedDay = v.day;
    }

    if (readingBecomesLatest(storedDay, std::nullopt, v.day)) {
        stored.loggerUpdated = insertAndFollow(connection, reading, stored.reference);
    } else {
        ejecutaSQL(connection, kInsertReading, readingParams(reading, stored.reference),
                   QStringLiteral("Cannot store the reading of logger %1").arg(serial));
    }
    raiseLeakAlert(connection, reading, stored, logger);
    transaction.commit();
    follow(known, logger, stored, v);
    return stored;
}

namespace {

// A server takes a report's readings in one statement when each is of
// another logger, all known already: each logger's row is changed by one
// reading only, so none needs to see another's.
bool storedTogether(const Connection& connection, const std::vector<ReportReading>& readings) {
    if (connection.spec().isSqlite() || readings.size() < 2)
        return false;
    std::vector<qint64> serials;
    for (const ReportReading& reading : readings) {
        std::optional<LoggerState>* known =
            reading.loggers ? reading.loggers->find(reading.serial) : nullptr;
        if (!known || !*known)
            return false;
        serials.push_back(reading.serial);
    }
    std::sort(serials.begin(), serials.end());
    return std::adjacent_find(serials.begin(), serials.end()) == serials.end();
}

} // namespace

std::vector<StoredReportReading> storeReportReadings(Connection& connection,
                                                     const std::vector<ReportReading>& readings) {
    std::vector<StoredReportReading> stored;
    if (!storedTogether(connection, readings)) {
        for (const ReportReading& reading : readings)
            stored.push_back(storeReportReading(connection, reading));
        return stored;
    }
    Transaction transaction(connection, Transaction::Nested::Joins);
    // The latest values of each logger whose reading is newer, and the
    // readings in their order, with what each update changed.
    QString sql = QStringLiteral("WITH ");
    QVariantList params;
    QVariantList rowParams;
    QStringList rows;
    QStringList followed;
    QStringList serials;
    for (size_t k = 0; k < readings.size(); ++k) {
        const ReportReading& reading = readings[k];
        const LoggerState& logger = **reading.loggers->find(reading.serial);
        StoredReportReading one;
        one.reference = logger.reference;
        if (readingBecomesLatest(logger.day, std::nullopt, reading.values.day)) {
            sql += QStringLiteral("latest%1 AS (").arg(k) + followBySerialUpdate() +
                   QStringLiteral(" RETURNING 1), ");
            params += followBySerialParams(reading.serial, reading.values);
            followed << QStringLiteral("(SELECT count(*) FROM latest%1)").arg(k);
        } else {
            followed << QStringLiteral("0");
        }
        rows << QString::fromLatin1(kReadingValues);
        rowParams += readingParams(reading, one.reference);
        serials << QString::number(reading.serial);
        stored.push_back(std::move(one));
    }
    sql += QStringLiteral("stored AS (") + QString::fromLatin1(kReadingColumns) +
           rows.join(QLatin1Char(',')) +
           QStringLiteral(" RETURNING 1) SELECT (SELECT count(*) FROM stored), ") +
           followed.join(QStringLiteral(", "));
    const Query counts = connection.query(sql, params + rowParams);
    if (counts.eof() || counts.asInteger(0) != static_cast<qint64>(readings.size()))
        throw DatabaseError(QStringLiteral("Cannot store the readings of loggers %1: the server "
                                           "stored no row")
                                .arg(serials.join(QStringLiteral(", "))));
    for (size_t k = 0; k < readings.size(); ++k) {
        const ReportReading& reading = readings[k];
        std::optional<LoggerState>* known = reading.loggers->find(reading.serial);
        const std::optional<LoggerState> logger = *known;
        stored[k].loggerUpdated = counts.asInteger(static_cast<int>(k) + 1) > 0;
        raiseLeakAlert(connection, reading, stored[k], logger);
        follow(known, logger, stored[k], reading.values);
    }
    transaction.commit();
    return stored;
}

} // namespace tplus::db
