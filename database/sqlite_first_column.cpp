#include "sqlite_first_column.h"

#include "sqlite_statements.h"
#include "text_list.h"

#include <sqlite3.h>

namespace tplus::db {

namespace {

sqlite3_stmt* prepared(sqlite3* db, const QString& sql, const QVariantList& params) {
    if (!db)
        return nullptr;
    sqlite3_stmt* s = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &s, nullptr) !=
            SQLITE_OK ||
        !s || sqlite3_column_count(s) < 1 || !bindPlainValues(s, params)) {
        sqlite3_finalize(s);
        return nullptr;
    }
    return s;
}

// The engine keeps texts as UTF-8: read as such, with no conversion of its own.
QString columnText(sqlite3_stmt* s) {
    const unsigned char* text = sqlite3_column_text(s, 0);
    if (!text)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s, 0));
}

bool readInto(sqlite3_stmt* s, TextList& values) {
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        values.appendUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                          sqlite3_column_bytes(s, 0));
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}

} // namespace

std::optional<QStringList> sqliteFirstColumn(sqlite3* db, const QString& sql,
                                             const QVariantList& params) {
    sqlite3_stmt* s = prepared(db, sql, params);
    if (!s)
        return std::nullopt;
    QStringList values;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        values.append(columnText(s));
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return values;
}

} // namespace tplus::db

namespace tplus::db {

bool sqliteFirstColumn(sqlite3* db, const QString& sql, const QVariantList& params,
                       TextList& into) {
    sqlite3_stmt* s = prepared(db, sql, params);
    if (!s)
        return false;
    if (into.isEmpty()) {
        if (readInto(s, into))
            return true;
        into.clear();
        return false;
    }
    TextList values;
    if (!readInto(s, values))
        return false;
    into.append(values);
    return true;
}

} // namespace tplus::db
