#pragma once

#include "connection.h"

#include <QStringList>

namespace tplus::test {

// The rows a patrol import leaves, one text per row, columns joined by '|'
// (dates in the short date form, an empty column for no value).
inline QStringList loggerRows(db::Connection& c) {
    QStringList out;
    for (db::Query q = c.query("SELECT nserie,coordx,coordy,referencia_gis,reportday,estado,nivel,"
                               "dispersion,fecha FROM Tarvolin ORDER BY n");
         !q.eof(); q.next()) {
        QStringList row;
        for (int i = 0; i < 8; ++i)
            row << q.asText(i);
        row << q.asDateText(8);
        out << row.join('|');
    }
    return out;
}

inline QStringList readingRows(db::Connection& c) {
    QStringList out;
    for (db::Query q = c.query("SELECT DT,nserie,referencia_gis,estado,nivel,dispersion,fecha "
                               "FROM Recepcion_Tplus ORDER BY rowid");
         !q.eof(); q.next()) {
        QStringList row;
        row << q.asDateText(0);
        for (int i = 1; i < 6; ++i)
            row << q.asText(i);
        row << q.asDateText(6);
        out << row.join('|');
    }
    return out;
}

inline int rowCount(db::Connection& c, const QString& table) {
    return c.scalar("SELECT count(*) FROM " + table).toInt();
}

} // namespace tplus::test
