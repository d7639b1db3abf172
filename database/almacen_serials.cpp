#include "almacen_serials.h"

namespace tplus::db {

namespace {

// Bound as a number when it is one, so that "01234567" meets 1234567.
QVariant serialValue(const QString& serial) {
    bool numeric = false;
    const qlonglong number = serial.toLongLong(&numeric);
    return numeric ? QVariant(number) : QVariant(serial);
}

} // namespace

QStringList almacenSerials(Connection& database) {
    QStringList serials;
    db::Query rows =
        database.query(QStringLiteral("SELECT nserie FROM Almacen order by nserie ASC"));
    for (; !rows.eof(); rows.next())
        serials.append(rows.asText(0));
    return serials;
}

bool insertAlmacenSerial(Connection& database, const QString& serial) {
    return database.exec(QStringLiteral("INSERT into Almacen (nserie) VALUES (?)"),
                         {serialValue(serial)});
}

bool deleteAlmacenSerial(Connection& database, const QString& serial) {
    return database.exec(QStringLiteral("DELETE FROM Almacen WHERE nserie = ?"),
                         {serialValue(serial)});
}

} // namespace tplus::db
