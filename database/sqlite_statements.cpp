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

sqlite3_stmt* SqliteStatements::bound(sqlite3* db, const QString& sql, const QVariantList& params) {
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
    sqlite3_stmt* s = it->second;
    if (!bindPlainValues(s, params)) {
        sqlite3_clear_bindings(s);
        return nullptr;
    }
    return s;
}

bool SqliteStatements::select(sqlite3* db, const QString& sql, const QVariantList& params,
                              const std::function<bool(sqlite3_stmt*)>& row) {
    sqlite3_stmt* s = bound(db, sql, params);
    if (!s)
        return false;
    int rc = SQLITE_MISUSE;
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
    sqlite3_stmt* s = bound(db, sql, params);
    if (!s)
        return false;
    int rc = SQLITE_MISUSE;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE)
        return false;
    changes = sqlite3_changes(db);
    return true;
}

namespace {

QVariant columnValue(sqlite3_stmt* s, int column) {
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(s, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(s, column)),
                                   sqlite3_column_bytes(s, column)));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default: {
        const void* text = sqlite3_column_text16(s, column);
        return QVariant(
            QString(static_cast<const QChar*>(text),
                    sqlite3_column_bytes16(s, column) / static_cast<int>(sizeof(QChar))));
    }
    }
}

} // namespace

bool SqliteStatements::select(sqlite3* db, const QString& sql, const QVariantList& params,
                              std::vector<QString>& columns,
                              std::vector<std::vector<QVariant>>& rows) {
    sqlite3_stmt* s = bound(db, sql, params);
    if (!s)
        return false;
    const int count = sqlite3_column_count(s);
    std::vector<std::vector<QVariant>> read;
    int rc = SQLITE_MISUSE;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::vector<QVariant> row;
        row.reserve(static_cast<size_t>(count));
        for (int c = 0; c < count; ++c)
            row.push_back(columnValue(s, c));
        read.push_back(std::move(row));
    }
    if (rc == SQLITE_DONE) {
        columns.clear();
        columns.reserve(static_cast<size_t>(count));
        for (int c = 0; c < count; ++c)
            columns.push_back(
                QString::fromUtf8(sqlite3_column_name(s, c)).remove(QLatin1Char('"')));
        rows = std::move(read);
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE;
}

void SqliteStatements::clear() {
    for (auto& [sql, statement] : m_prepared)
        sqlite3_finalize(statement);
    m_prepared.clear();
    m_db = nullptr;
}

} // namespace tplus::db
