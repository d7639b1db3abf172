#include "repeater_store.h"

#include "statement_runner.h"

namespace tplus::analyzer {

namespace {

// The repeater's settings in the column order of both statements below.
QVariantList settingValues(const RepeaterConfig& c) {
    return {c.ecu, c.rtc,  c.num1,       c.num2,      c.pst, c.pdur,
            c.prt, c.pday, c.reporttime, c.reportday, c.lsc, c.freq};
}

} // namespace

RepeaterStoreOutcome storeRepeaterConfig(db::Connection& connection, const RepeaterConfig& c,
                                         const QString& phoneNumber) {
    const bool known =
        consultaValor(connection, QStringLiteral("SELECT nserie FROM Repetidor WHERE nserie = ?"),
                      {c.serial})
            .has_value();
    if (!known) {
        const bool done = ejecutaSQL(
            connection,
            QStringLiteral("INSERT INTO Repetidor(Ecu,rtc,num1,num2,pst,pdur,prt,pday,reporttime,"
                           "reportday,lsc,freq,telefono,nserie) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            settingValues(c) << phoneNumber << c.serial);
        return done ? RepeaterStoreOutcome::Inserted : RepeaterStoreOutcome::Refused;
    }
    const bool done = ejecutaSQL(
        connection,
        QStringLiteral("UPDATE Repetidor SET Ecu = ?, rtc = ?, num1 = ?, num2 = ?, pst = ?, "
                       "pdur = ?, prt = ?, pday = ?, reporttime = ?, reportday = ?, lsc = ?, "
                       "freq = ? WHERE telefono = ?"),
        settingValues(c) << phoneNumber);
    return done ? RepeaterStoreOutcome::Updated : RepeaterStoreOutcome::Refused;
}

RepeaterStoreOutcome ProcesaECU(db::Connection& connection, const QString& text,
                                const QString& phoneNumber) {
    return storeRepeaterConfig(connection, decodeEcuText(text), phoneNumber);
}

RepeaterStoreOutcome ProcesaPSR(db::Connection& connection, const QString& text,
                                const QString& phoneNumber) {
    return storeRepeaterConfig(connection, decodePsrText(text), phoneNumber);
}

} // namespace tplus::analyzer
