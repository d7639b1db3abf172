#include "repeater_table.h"

#include "statement_steps.h"
#include "transaction.h"

namespace tplus::db {

namespace {

// The repeater's settings in the column order of both statements below.
QVariantList settingValues(const RepeaterSettings& c) {
    return {c.ecu, c.rtc,  c.num1,       c.num2,      c.pst, c.pdur,
            c.prt, c.pday, c.reporttime, c.reportday, c.lsc, c.freq};
}

} // namespace

RepeaterStored storeRepeaterSettings(Connection& connection, const RepeaterSettings& c,
                                     const QString& phoneNumber) {
    Transaction transaction(connection);
    const bool known =
        consultaValor(connection, QStringLiteral("SELECT nserie FROM Repetidor WHERE nserie = ?"),
                      {c.serial})
            .has_value();
    const QString what = QStringLiteral("Cannot store the settings of repeater %1").arg(c.serial);
    if (!known)
        ejecutaSQL(connection,
                   QStringLiteral("INSERT INTO Repetidor(Ecu,rtc,num1,num2,pst,pdur,prt,pday,"
                                  "reporttime,reportday,lsc,freq,telefono,nserie) "
                                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   settingValues(c) << phoneNumber << c.serial, what);
    else
        ejecutaSQL(connection,
                   QStringLiteral("UPDATE Repetidor SET Ecu = ?, rtc = ?, num1 = ?, num2 = ?, "
                                  "pst = ?, pdur = ?, prt = ?, pday = ?, reporttime = ?, "
                                  "reportday = ?, lsc = ?, freq = ? WHERE telefono = ?"),
                   settingValues(c) << phoneNumber, what);
    transaction.commit();
    return known ? RepeaterStored::Updated : RepeaterStored::Inserted;
}

} // namespace tplus::db
