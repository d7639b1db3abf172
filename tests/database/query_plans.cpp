#include "query_plans.h"

#include "date_forms.h"

#include <QRegularExpression>

namespace tplus::test {

namespace {

// PostgreSQL cannot prepare an EXPLAIN: the values go in as literals.
QString withLiterals(const RanStatement& statement) {
    QString sql;
    int next = 0;
    for (const QChar c : statement.sql) {
        if (c != QLatin1Char('?')) {
            sql += c;
            continue;
        }
        const QVariant value = statement.params.value(next++);
        if (value.metaType() == QMetaType::fromType<db::DateText>())
            sql += QString::number(
                db::parseDateFormToDayNumber(value.value<db::DateText>().text).value_or(0));
        else if (value.isNull())
            sql += QStringLiteral("NULL");
        else if (value.typeId() == QMetaType::QString)
            sql += QLatin1Char('\'') + value.toString().replace("'", "''") + QLatin1Char('\'');
        else
            sql += value.toString();
    }
    return sql;
}

} // namespace

StatementRecorder::StatementRecorder(db::Connection& connection) : m_connection(connection) {
    m_connection.setStatementObserver([this](const QString& sql, const QVariantList& params) {
        m_statements.push_back({sql, params});
    });
}

StatementRecorder::~StatementRecorder() {
    m_connection.setStatementObserver({});
}

QStringList queryPlan(db::Connection& connection, const RanStatement& statement) {
    QStringList plan;
    if (connection.spec().isSqlite()) {
        for (db::Query q =
                 connection.query("EXPLAIN QUERY PLAN " + statement.sql, statement.params);
             !q.eof(); q.next())
            plan << q.asText(3);
        return plan;
    }
    connection.exec("SET enable_seqscan = off");
    for (db::Query q = connection.query("EXPLAIN " + withLiterals(statement)); !q.eof(); q.next())
        plan << q.asText(0);
    connection.exec("SET enable_seqscan = on");
    return plan;
}

bool scansWholeTable(const QStringList& plan, const QString& table) {
    const QRegularExpression sqliteScan(QStringLiteral("^SCAN %1\\b").arg(table),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression postgresScan(QStringLiteral("Seq Scan on %1\\b").arg(table),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& line : plan)
        if (sqliteScan.match(line.trimmed()).hasMatch() || postgresScan.match(line).hasMatch())
            return true;
    return false;
}

} // namespace tplus::test
