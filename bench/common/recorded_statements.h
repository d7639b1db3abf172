#pragma once

// The statements a piece of our code runs on a connection, recorded with
// their values, and run again word for word through the raw SQLite C API:
// the same rows in the same transaction shape, without our layers.
#include "connection.h"
#include "date_forms.h"
#include "raw_sqlite.h"

#include <QVariant>

#include <sqlite3.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace tplus::bench {

struct RecordedStatement {
    std::string sql;
    QVariantList values; // dates already day numbers, as the layer binds them
};

class StatementRecorder {
public:
    explicit StatementRecorder(db::Connection& connection) : m_connection(connection) {
        connection.setStatementObserver([this](const QString& sql, const QVariantList& params) {
            RecordedStatement statement{sql.toStdString(), {}};
            for (const QVariant& value : params) {
                if (value.metaType() == QMetaType::fromType<db::DateText>()) {
                    const auto day = db::parseDateFormToDayNumber(value.value<db::DateText>().text);
                    statement.values << (day ? QVariant(*day) : QVariant());
                } else {
                    statement.values << value;
                }
            }
            m_statements.push_back(std::move(statement));
        });
    }
    ~StatementRecorder() { m_connection.setStatementObserver({}); }
    StatementRecorder(const StatementRecorder&) = delete;
    StatementRecorder& operator=(const StatementRecorder&) = delete;

    const std::vector<RecordedStatement>& statements() const { return m_statements; }

private:
    db::Connection& m_connection;
    std::vector<RecordedStatement> m_statements;
};

// Runs the statements on db, each prepared once, every row of a select read.
// The number of statements the database refused.
inline int replay(sqlite3* db, const std::vector<RecordedStatement>& statements) {
    std::unordered_map<std::string, sqlite3_stmt*> prepared;
    int refused = 0;
    for (const RecordedStatement& statement : statements) {
        sqlite3_stmt*& s = prepared[statement.sql];
        if (!s)
            s = prepare(db, statement.sql.c_str());
        for (int i = 0; i < statement.values.size(); ++i) {
            const QVariant& value = statement.values.at(i);
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                sqlite3_bind_int64(s, i + 1, value.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(s, i + 1, value.toDouble());
                break;
            case QMetaType::QString: {
                const QByteArray text = value.toString().toUtf8();
                sqlite3_bind_text(s, i + 1, text.constData(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
                break;
            }
            default:
                sqlite3_bind_null(s, i + 1);
            }
        }
        int step;
        while ((step = sqlite3_step(s)) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                sqlite3_column_text(s, c);
        refused += step != SQLITE_DONE;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    for (auto& [sql, s] : prepared)
        sqlite3_finalize(s);
    return refused;
}

} // namespace tplus::bench
