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

// The five statements of one record: the logger's reference, the reading,
// the stored day, the newest reading day and the logger's latest values.
class RawRecordStatements {
public:
    explicit RawRecordStatements(sqlite3* db)
        : m_reference(prepare(db, "SELECT referencia_gis FROM Tarvolin WHERE nserie = ?")),
          m_insert(prepare(db, "INSERT INTO Recepcion_Tplus(DT,nserie,nivel,dispersion,estado,"
                               "fecha,telefono,ecurep,referencia_gis) VALUES "
                               "(?,?,?,?,?,?,?,?,?)")),
          m_stored(prepare(db, "SELECT fecha FROM Tarvolin WHERE nserie = ?")),
          m_newest(prepare(db, "SELECT fecha FROM Recepcion_Tplus WHERE nserie = ? ORDER BY "
                               "fecha DESC LIMIT 1")),
          m_update(prepare(db, "UPDATE Tarvolin SET estado = ?, nivel = ?, dispersion = ?, "
                               "fecha = ? WHERE nserie = ?")) {}
    ~RawRecordStatements() {
        for (sqlite3_stmt* s : {m_reference, m_insert, m_stored, m_newest, m_update})
            sqlite3_finalize(s);
    }
    RawRecordStatements(const RawRecordStatements&) = delete;
    RawRecordStatements& operator=(const RawRecordStatements&) = delete;

    void store(int serial, int status, int level, int spread, int day, const char* phone) {
        sqlite3_bind_int(m_reference, 1, serial);
        const unsigned char* text = nullptr;
        int length = 0;
        if (sqlite3_step(m_reference) == SQLITE_ROW) {
            text = sqlite3_column_text(m_reference, 0);
            length = sqlite3_column_bytes(m_reference, 0);
        }
        const int values[] = {46000, serial, level, spread, status, day};
        for (int p = 0; p < 6; ++p)
            sqlite3_bind_int(m_insert, p + 1, values[p]);
        sqlite3_bind_text(m_insert, 7, phone, -1, SQLITE_STATIC);
        sqlite3_bind_int(m_insert, 8, 12);
        sqlite3_bind_text(m_insert, 9, reinterpret_cast<const char*>(text), length,
                          SQLITE_TRANSIENT);
        sqlite3_reset(m_reference);
        sqlite3_step(m_insert);
        sqlite3_reset(m_insert);
        int newest = 0;
        for (sqlite3_stmt* s : {m_stored, m_newest}) {
            sqlite3_bind_int(s, 1, serial);
            if (sqlite3_step(s) == SQLITE_ROW)
                newest = sqlite3_column_int(s, 0);
            sqlite3_reset(s);
        }
        const int set[] = {status, level, spread, newest, serial};
        for (int p = 0; p < 5; ++p)
            sqlite3_bind_int(m_update, p + 1, set[p]);
        sqlite3_step(m_update);
        sqlite3_reset(m_update);
    }

private:
    sqlite3_stmt* m_reference;
    sqlite3_stmt* m_insert;
    sqlite3_stmt* m_stored;
    sqlite3_stmt* m_newest;
    sqlite3_stmt* m_update;
};

} // namespace tplus::bench
