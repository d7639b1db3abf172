#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tplus::db {

// Binds the plain values (whole numbers, truth values, reals, texts, nulls);
// false for any other kind (a day's text, bytes), which Qt SQL converts.
bool bindPlainValues(sqlite3_stmt* statement, const QVariantList& params);

// The store's statements with values run straight on the engine, each
// prepared once: no value object a value and no bind by a numbered name.
// What the engine refuses is run again through Qt SQL by the caller, which
// tells why as always; a statement the engine refuses changed nothing.
class SqliteStatements {
public:
    SqliteStatements() = default;
    ~SqliteStatements() { clear(); }
    SqliteStatements(const SqliteStatements&) = delete;
    SqliteStatements& operator=(const SqliteStatements&) = delete;

    // True when the statement ran through; changes: the rows it changed.
    bool run(sqlite3* db, const QString& sql, const QVariantList& params, int& changes);
    // The select's rows, each handed to row() on the statement (reset after):
    // false when the engine refused it, a value would not bind or row()
    // would not take a row (the caller then runs it through Qt SQL).
    bool select(sqlite3* db, const QString& sql, const QVariantList& params,
                const std::function<bool(sqlite3_stmt*)>& row);
    // A select's column names and rows, each value of the kind Qt SQL gives
    // it (whole numbers as 64 bits, reals, texts, bytes, a null as a null
    // text). False, with nothing filled, when the engine refused.
    bool select(sqlite3* db, const QString& sql, const QVariantList& params,
                std::vector<QString>& columns, std::vector<std::vector<QVariant>>& rows);
    // Frees every statement (before the handle closes).
    void clear();

private:
    // The statement prepared once for the handle's life, its values bound.
    sqlite3_stmt* bound(sqlite3* db, const QString& sql, const QVariantList& params);

    sqlite3* m_db = nullptr;
    std::map<QString, sqlite3_stmt*> m_prepared;
};

} // namespace tplus::db
