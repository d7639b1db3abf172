#include "logger_tables.h"

#include "statement_steps.h"
#include "transaction.h"

namespace tplus::db {

void emptyLoggerTables(Connection& connection) {
    Transaction transaction(connection);
    const QString what = QStringLiteral("Cannot empty database \"%1\"; nothing was deleted")
                             .arg(connection.spec().alias);
    for (const char* statement :
         {"DELETE FROM tarvolin", "DELETE FROM repetidor", "DELETE FROM Recepcion_tplus"})
        ejecutaSQL(connection, QString::fromLatin1(statement), {}, what);
    transaction.commit();
}

} // namespace tplus::db
