#include "sqlite_first_column.h"

#include "sqlite_statements.h"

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

QString columnText(sqlite3_stmt* s) {
    const void* text = sqlite3_column_text16(s, 0);
    if (!text)
        return QString();
    return QString(static_cast<const QChar*>(text),
                   sqlite3_column_bytes16(s, 0) / static_cast<int>(sizeof(QChar)));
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
