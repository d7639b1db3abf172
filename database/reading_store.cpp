#include "reading_store.h"

#include "statement_steps.h"
#include "transaction.h"

namespace tplus::db {

StoredReportReading storeReportReading(Connection& connection, const ReportReading& reading) {
    Transaction transaction(connection);
    StoredReportReading stored;
    const qint64 serial = reading.serial;
    const ReadingValues& v = reading.values;

    const std::optional<QVariant> found = consultaValor(
        connection,
        QStringLiteral("SELECT referencia_gis FROM Tarvolin WHERE nserie = ? LIMIT 1") +
            connection.rowLock(),
        {serial});
    if (found) {
        stored.reference = found->toString();
    } else {
        stored.reference = QString::number(serial);
        ejecutaSQL(connection,
                   QStringLiteral("INSERT INTO Tarvolin(nserie,coordx,coordy,nserierep,estado,"
                                  "referencia_gis,telefono,fecha) VALUES (?,'0','0',?,?,?,?,?)"),
                   {serial, reading.repeaterSerial, v.status, stored.reference, reading.phoneNumber,
                    dayParam(v.day)},
                   QStringLiteral("Cannot store the new logger %1").arg(serial));
        stored.loggerCreated = true;
    }

    ejecutaSQL(connection,
               QStringLiteral("INSERT INTO Recepcion_Tplus(DT,nserie,nivel,dispersion,estado,fecha,"
                              "telefono,ecurep,referencia_gis) VALUES (?,?,?,?,?,?,?,?,?)"),
               {dayParam(reading.storageDay), serial, v.level, v.spread, v.status, dayParam(v.day),
                reading.phoneNumber, reading.repeaterSerial, stored.reference},
               QStringLiteral("Cannot store the reading of logger %1").arg(serial));

    const std::optional<QVariant> storedDay = consultaValor(
        connection, QStringLiteral("SELECT fecha FROM Tarvolin WHERE nserie = ? LIMIT 1"),
        {serial});
    // A reading without a day is never the newest (a server sorts it first).
    const std::optional<QVariant> newestDay =
        consultaValor(connection,
                      QStringLiteral("SELECT fecha FROM Recepcion_Tplus WHERE nserie = ? AND "
                                     "fecha IS NOT NULL ORDER BY fecha DESC LIMIT 1"),
                      {serial});
    stored.loggerUpdated = followReadingBySerial(connection, serial, v,
                                                 storedDay ? dayValue(*storedDay) : std::nullopt,
                                                 newestDay ? dayValue(*newestDay) : std::nullopt);
    transaction.commit();
    return stored;
}

} // namespace tplus::db
