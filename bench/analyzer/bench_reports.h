#pragma once

// What the analyzer benchmarks share: logger reports of the seeded loggers
// and the statements the analysis step runs for one record, through the raw
// SQLite C API.
#include "raw_sqlite.h"

#include <QString>

#include <sqlite3.h>

#include <initializer_list>

namespace tplus::bench {

inline QString hex(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

// A report of `records` records for the loggers from `first` on (serials 1 to
// `loggers`), dated 5/3/8.
inline QString reportFor(int first, int loggers, int records) {
    QString text = QStringLiteral("vesk0012,%1").arg(records, 2, 10, QLatin1Char('0'));
    for (int k = 0; k < records; ++k) {
        const int serial = 1 + (first + k) % loggers;
        text += QStringLiteral(",00") + hex(serial & 0xFFFF, 4) + "A0" + "64" + "14" +
                hex(serial >> 16, 2) + "4C" + "08" + "03" + "05" + "14" + "0E";
    }
    return text;
}

// The three statements of one record: the logger's reference and stored
// day, the reading, and the logger's latest values unless a newer reading is
// stored.
class RawRecordStatements {
public:
    explicit RawRecordStatements(sqlite3* db)
        : m_logger(prepare(db, "SELECT referencia_gis, fecha FROM Tarvolin WHERE nserie = ? "
                               "LIMIT 1")),
          m_insert(prepare(db, "INSERT INTO Recepcion_Tplus(DT,nserie,nivel,dispersion,estado,"
                               "fecha,telefono,ecurep,referencia_gis) VALUES "
                               "(?,?,?,?,?,?,?,?,?)")),
          m_update(prepare(db, "UPDATE Tarvolin SET estado = ?, nivel = ?, dispersion = ?, "
                               "fecha = ? WHERE nserie = ? AND NOT EXISTS (SELECT 1 FROM "
                               "Recepcion_Tplus WHERE nserie = ? AND fecha > ?)")) {}
    ~RawRecordStatements() {
        for (sqlite3_stmt* s : {m_logger, m_insert, m_update})
            sqlite3_finalize(s);
    }
    RawRecordStatements(const RawRecordStatements&) = delete;
    RawRecordStatements& operator=(const RawRecordStatements&) = delete;

    void store(int serial, int status, int level, int spread, int day, const char* phone) {
        sqlite3_bind_int(m_logger, 1, serial);
        const unsigned char* text = nullptr;
        int length = 0;
        bool follows = true;
        if (sqlite3_step(m_logger) == SQLITE_ROW) {
            text = sqlite3_column_text(m_logger, 0);
            length = sqlite3_column_bytes(m_logger, 0);
            follows = sqlite3_column_type(m_logger, 1) == SQLITE_NULL ||
                      sqlite3_column_int(m_logger, 1) <= day;
        }
        const int values[] = {46000, serial, level, spread, status, day};
        for (int p = 0; p < 6; ++p)
            sqlite3_bind_int(m_insert, p + 1, values[p]);
        sqlite3_bind_text(m_insert, 7, phone, -1, SQLITE_STATIC);
        sqlite3_bind_int(m_insert, 8, 12);
        sqlite3_bind_text(m_insert, 9, reinterpret_cast<const char*>(text), length,
                          SQLITE_TRANSIENT);
        sqlite3_reset(m_logger);
        sqlite3_step(m_insert);
        sqlite3_reset(m_insert);
        if (!follows)
            return;
        const int set[] = {status, level, spread, day, serial, serial, day};
        for (int p = 0; p < 7; ++p)
            sqlite3_bind_int(m_update, p + 1, set[p]);
        sqlite3_step(m_update);
        sqlite3_reset(m_update);
    }

private:
    sqlite3_stmt* m_logger;
    sqlite3_stmt* m_insert;
    sqlite3_stmt* m_update;
};

} // namespace tplus::bench
