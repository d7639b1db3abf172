#include "logger_store.h"

#include "date_forms.h"
#include "day_count.h"
#include "statement_runner.h"

#include <optional>

namespace tplus::analyzer {

namespace {

std::optional<int> dayOf(const std::optional<QVariant>& value) {
    if (!value || value->isNull())
        return std::nullopt;
    bool ok = false;
    const int day = value->toInt(&ok);
    if (!ok)
        return std::nullopt;
    return day;
}

} // namespace

RecordStoreOutcome storeLoggerRecord(db::Connection& connection, const LoggerRecord& record,
                                     const ReportContext& context) {
    RecordStoreOutcome outcome;
    if (!record.complete) {
        outcome.notStoredReason = record.failure;
        return outcome;
    }
    const std::optional<int> readingDay = db::parseDateFormToDayNumber(record.readingDate);
    if (!readingDay) {
        outcome.notStoredReason =
            QStringLiteral("the reading date %1 is not a real day").arg(record.readingDate);
        return outcome;
    }
    const qint64 serial = record.serial;

    const std::optional<QVariant> found = consultaValor(
        connection, QStringLiteral("SELECT referencia_gis FROM Tarvolin WHERE nserie = ?"),
        {serial});
    if (found) {
        outcome.reference = found->toString();
    } else {
        outcome.reference = QString::number(serial);
        outcome.loggerCreated = ejecutaSQL(
            connection,
            QStringLiteral("INSERT INTO Tarvolin(nserie,coordx,coordy,nserierep,estado,"
                           "referencia_gis,telefono,fecha) VALUES (?,'0','0',?,?,?,?,?)"),
            {serial, context.repeaterSerial, record.leak, outcome.reference, context.phoneNumber,
             db::dayParam(*readingDay)});
    }

    outcome.stored = ejecutaSQL(
        connection,
        QStringLiteral("INSERT INTO Recepcion_Tplus(DT,nserie,nivel,dispersion,estado,fecha,"
                       "telefono,ecurep,referencia_gis) VALUES (?,?,?,?,?,?,?,?,?)"),
        {db::dayParam(toDayNumber(context.today)), serial, record.level, record.spread, record.leak,
         db::dayParam(*readingDay), context.phoneNumber, context.repeaterSerial,
         outcome.reference});

    const std::optional<int> storedDay = dayOf(consultaValor(
        connection, QStringLiteral("SELECT fecha FROM Tarvolin WHERE nserie = ?"), {serial}));
    const std::optional<int> newestDay = dayOf(consultaValor(
        connection,
        QStringLiteral(
            "SELECT fecha FROM Recepcion_Tplus WHERE nserie = ? ORDER BY fecha DESC LIMIT 1"),
        {serial}));
    if (!newestDay)
        return outcome;
    // A logger without a stored day takes this reading; a stored day later than
    // every reading keeps the row; an older reading never overwrites newer values.
    if (storedDay && *storedDay > *newestDay)
        return outcome;
    if (*readingDay < *newestDay)
        return outcome;
    outcome.loggerUpdated =
        ejecutaSQL(connection,
                   QStringLiteral("UPDATE Tarvolin SET estado = ?, nivel = ?, dispersion = ?, "
                                  "fecha = ? WHERE nserie = ?"),
                   {record.leak, record.level, record.spread, db::dayParam(*newestDay), serial}) &&
        connection.rowsAffected() > 0;
    return outcome;
}

} // namespace tplus::analyzer
