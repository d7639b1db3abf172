#pragma once

// The SQLite C API as the benchmarks' raw baselines and seeders use it: the
// store's own settings (WAL, busy time-out, the case fold its indexes are
// built on), prepared statements that say why they failed, and the schema's
// indexes dropped before a bulk seed and made again after its rows.
#include "case_fold.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tplus::bench {

inline sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "prepare failed: %s: %s\n", sql, sqlite3_errmsg(db));
    return s;
}

inline bool run(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "%s: %s\n", sql, error);
    sqlite3_free(error);
    return false;
}

// The database file as the store opens it.
inline sqlite3* openRaw(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.toLocal8Bit().constData(), &db);
    sqlite3_busy_timeout(db, 10000);
    db::registerCaseFold(db); // the reference indexes are built on it
    run(db, "PRAGMA journal_mode=WAL");
    return db;
}

// The first column of a select of no values, as text.
inline std::vector<std::string> textColumn(sqlite3* db, const char* sql) {
    std::vector<std::string> values;
    sqlite3_stmt* s = prepare(db, sql);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(s, 0);
        values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(s);
    return values;
}

// Drops the schema's indexes for a bulk seed; returns the statements that
// make them again once the rows are in.
inline std::vector<std::string> dropIndexes(sqlite3* db) {
    const std::vector<std::string> names =
        textColumn(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
    const std::vector<std::string> made =
        textColumn(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
    for (const std::string& name : names)
        run(db, ("DROP INDEX \"" + name + "\"").c_str());
    return made;
}

inline void makeIndexes(sqlite3* db, const std::vector<std::string>& statements) {
    for (const std::string& sql : statements)
        run(db, sql.c_str());
}

} // namespace tplus::bench
