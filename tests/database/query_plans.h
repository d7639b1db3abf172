#pragma once

#include "connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace tplus::test {

// A statement as a store ran it, with its values.
struct RanStatement {
    QString sql;
    QVariantList params;
};

// Records every statement the connection runs while it lives.
class StatementRecorder {
public:
    explicit StatementRecorder(db::Connection& connection);
    ~StatementRecorder();
    const std::vector<RanStatement>& statements() const { return m_statements; }

private:
    db::Connection& m_connection;
    std::vector<RanStatement> m_statements;
};

// How the engine would run the statement, one text per plan line (SQLite's
// EXPLAIN QUERY PLAN details, PostgreSQL's EXPLAIN with sequential scans
// discouraged, so that a usable index is always taken).
QStringList queryPlan(db::Connection& connection, const RanStatement& statement);

// Whether the plan reads the whole of the table (a scan, not a search by an
// index), on either engine.
bool scansWholeTable(const QStringList& plan, const QString& table);

} // namespace tplus::test
