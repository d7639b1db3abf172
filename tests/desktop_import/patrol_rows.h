#pragma once

#include "connection.h"
#include "insertion_order.h"

#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace tplus::test {

// Each row of a query as one text, columns joined by '|', the date columns in
// the short date form (an empty column for no value).
inline QStringList rowTexts(db::Connection& c, const QString& sql,
                            std::initializer_list<int> dateColumns) {
    QStringList out;
    for (db::Query q = c.query(sql); !q.eof(); q.next()) {
        QStringList row;
        for (int i = 0; i < q.columnCount(); ++i)
            row << (std::find(dateColumns.begin(), dateColumns.end(), i) != dateColumns.end()
                        ? q.asDateText(i)
                        : q.asText(i));
        out << row.join('|');
    }
    return out;
}

// The rows a patrol import leaves, one text per row.
inline QStringList loggerRows(db::Connection& c) {
    return rowTexts(c,
                    "SELECT nserie,coordx,coordy,referencia_gis,reportday,estado,nivel,"
                    "dispersion,fecha FROM Tarvolin ORDER BY n",
                    {8});
}

inline QStringList readingRows(db::Connection& c) {
    // Readings are only added: the order they went in.
    return rowTexts(c,
                    "SELECT DT,nserie,referencia_gis,estado,nivel,dispersion,fecha "
                    "FROM Recepcion_Tplus ORDER BY " +
                        insertionOrder(c),
                    {0, 6});
}

inline int rowCount(db::Connection& c, const QString& table) {
    return c.scalar("SELECT count(*) FROM " + table).toInt();
}

// What a database holds before an import: one logger with a reading, a
// repeater, and a serial of the work-list builder. False when refused.
inline bool storeOldData(db::Connection& c) {
    return c.exec("INSERT INTO Tarvolin (nserie, referencia_gis, fecha) VALUES "
                  "(99, 'Old one', 40000)") &&
           c.exec("INSERT INTO Recepcion_Tplus (nserie, referencia_gis, fecha) "
                  "VALUES (99, 'Old one', 40000)") &&
           c.exec("INSERT INTO Repetidor (nserie, telefono) VALUES ('7', '600')") &&
           c.exec("INSERT INTO Almacen (nserie) VALUES (12345678)");
}

} // namespace tplus::test
