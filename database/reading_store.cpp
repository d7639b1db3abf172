#include "reading_store.h"

#include "clock.h"
#include "statement_steps.h"
#include "transaction.h"

#include <algorithm>

namespace tplus::db {

namespace {

const char* const kInsertReading =
    "INSERT INTO Recepcion_Tplus(DT,nserie,nivel,dispersion,estado,fecha,telefono,ecurep,"
    "referencia_gis) VALUES (?,?,?,?,?,?,?,?,?)";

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
        ejecutaSQL(connection, QString::fromLatin1(kInsertReading),
                   readingParams(reading, reference), what);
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
            QStringLiteral(" RETURNING 1) ") + QString::fromLatin1(kInsertReading) +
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
    bool wasLeak = false;
    QString coordx = QStringLiteral("0");
    QString coordy = QStringLiteral("0");
    if (logger) {
        stored.reference = logger->reference;
        storedDay = logger->day;
        wasLeak = logger->leak;
        coordx = logger->coordx;
        coordy = logger->coordy;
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
        ejecutaSQL(connection, QString::fromLatin1(kInsertReading),
                   readingParams(reading, stored.reference),
                   QStringLiteral("Cannot store the reading of logger %1").arg(serial));
    }
    // The row lock above makes a second writer of the logger see this state.
    if (reading.alertTo && reading.alertTo->any() && stored.loggerUpdated && !wasLeak &&
        isLeakCode(v.status)) {
        LeakAlert alert;
        alert.raisedAt = Clock::currentDateTime();
        alert.serial = serial;
        alert.reference = stored.reference;
        alert.level = static_cast<int>(v.level);
        alert.spread = static_cast<int>(v.spread);
        alert.day = v.day;
        alert.coordx = coordx;
        alert.coordy = coordy;
        alert.sms = reading.alertTo->sms;
        alert.mail = reading.alertTo->mail;
        recordLeakAlert(connection, alert);
        stored.alertRaised = true;
    }
    transaction.commit();
    if (known) {
        LoggerState now = logger.value_or(
            LoggerState{stored.reference, v.day, isLeakCode(v.status), coordx, coordy});
        if (stored.loggerUpdated) {
            now.day = v.day;
            now.leak = isLeakCode(v.status);
        }
        *known = std::move(now);
    }
    return stored;
}

} // namespace tplus::db
