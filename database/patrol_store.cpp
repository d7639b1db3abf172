#include "patrol_store.h"

#include "statement_steps.h"

namespace tplus::db {

PatrolLineStore::PatrolLineStore(Connection& connection)
    : m_connection(connection), m_transaction(connection) {}

PatrolLineStore::Refused PatrolLineStore::run(const QString& sql, const QVariantList& params) {
    // Its own savepoint: a refused statement leaves the line's transaction usable.
    Transaction statement(m_connection);
    if (!m_connection.exec(sql, params)) {
        const QString why = m_connection.lastError();
        if (m_connection.lastRefusal() == Refusal::Unavailable)
            throw DatabaseError(QStringLiteral("The patrol line could not be stored: %1").arg(why),
                                Refusal::Unavailable);
        return why;
    }
    statement.commit();
    return std::nullopt;
}

PatrolLineStore::StoredLogger PatrolLineStore::findLogger(qint64 serial) {
    StoredLogger stored;
    const Query q = m_connection.query(
        QStringLiteral("SELECT referencia_gis, fecha FROM Tarvolin WHERE nserie = ? ORDER BY n "
                       "LIMIT 1") +
            m_connection.rowLock(),
        {serial});
    if (!q.eof()) {
        stored.found = true;
        stored.reference = q.asText(0);
        stored.day = dayValue(q.value(1));
    }
    return stored;
}

PatrolLineStore::Refused PatrolLineStore::insertLogger(qint64 serial, const QString& reference,
                                                       const Position& position) {
    return run(QStringLiteral("INSERT INTO tarvolin (nserie,coordx,coordy,referencia_gis,"
                              "reportday) VALUES (?,?,?,?,127)"),
               {serial, position.longitude, position.latitude, reference});
}

PatrolLineStore::Refused PatrolLineStore::insertLogger(qint64 serial, const QString& reference,
                                                       const Position& position, qint64 status,
                                                       qint64 level, qint64 spread,
                                                       const QString& date) {
    return run(QStringLiteral("INSERT INTO tarvolin (nserie,coordx,coordy,referencia_gis,"
                              "reportday,estado,nivel,dispersion,fecha) "
                              "VALUES (?,?,?,?,127,?,?,?,?)"),
               {serial, position.longitude, position.latitude, reference, status, level, spread,
                dateParam(date)});
}

bool PatrolLineStore::followFirstReading(qint64 serial, const StoredLogger& stored,
                                         const ReadingValues& reading) {
    return followReadingBySerial(m_connection, serial, reading, stored.day);
}

PatrolLineStore::Refused PatrolLineStore::insertReading(qint64 serial, const QString& reference,
                                                        int storageDay, qint64 status, qint64 level,
                                                        qint64 spread, const QString& date) {
    return run(QStringLiteral("INSERT INTO recepcion_tplus (DT,nserie,referencia_gis,estado,"
                              "nivel,dispersion,fecha) VALUES (?,?,?,?,?,?,?)"),
               {dayParam(storageDay), serial, reference, status, level, spread, dateParam(date)});
}

} // namespace tplus::db
