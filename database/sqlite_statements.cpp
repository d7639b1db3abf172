#include "sqlite_statements.h"

#include <QVariant>

#include <sqlite3.h>

namespace tplus::db {

bool bindPlainValues(sqlite3_stmt* s, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        int rc = SQLITE_MISUSE;
        if (v.isNull()) {
            rc = sqlite3_bind_null(s, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(s, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(s, i + 1, v.toDouble());
                break;
            case QMetaType::QString: {
                // A null text is no value, as Qt SQL binds it.
                const QString text = v.toString();
                if (text.isNull()) {
                    rc = sqlite3_bind_null(s, i + 1);
                    break;
                }
                rc = sqlite3_bind_text16(s, i + 1, text.utf16(),
                                         static_cast<int>(text.size() * sizeof(char16_t)),
                                         SQLITE_TRANSIENT);
                break;
            }
            default:
                return false;
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

sqlite3_stmt* SqliteStatements::prepared(sqlite3* db, const QString& sql) {
    if (!db)
        return nullptr;
    if (db != m_db) {
        clear();
        m_db = db;
    }
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare16_v3(db, sql.utf16(), static_cast<int>(sql.size() * sizeof(char16_t)),
                                 SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK ||
            !s) {
            sqlite3_finalize(s);
            return nullptr;
        }
        it = m_prepared.emplace(sql, s).first;
    }
    return it->second;
}

bool SqliteStatements::select(sqlite3* db, const QString& sql, const QVariantList& params,
                              const std::function<bool(sqlite3_stmt*)>& row) {
    sqlite3_stmt* s = prepared(db, sql);
    if (!s)
        return false;
    int rc = SQLITE_MISUSE;
    if (bindPlainValues(s, params))
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            if (!row(s)) {
                rc = SQLITE_MISUSE;
                break;
            }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE;
}

bool SqliteStatements::run(sqlite3* db, const QString& sql, const QVariantList& params,
                           int& changes) {
    sqlite3_stmt* s = prepared(db, sql);
    if (!s)
        return false;
    const bool bound = bindPlainValues(s, params);
    int rc = SQLITE_MISUSE;
    if (bound)
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE)
        return false;
    changes = sqlite3_changes(db);
    return true;
}

void SqliteStatements::clear() {
    for (auto& [sql, statement] : m_prepared)
        sqlite3_finalize(statement);
    m_prepared.clear();
    m_db = nullptr;
}

} // namespace tplus::db
