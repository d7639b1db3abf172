#include "transaction.h"

namespace tplus::db {

namespace {

QString savepoint(int level) {
    return QStringLiteral("tplus_step_%1").arg(level);
}

} // namespace

Transaction::Transaction(Connection& connection)
    : m_connection(connection), m_level(connection.m_transactionDepth + 1) {
    QString begin;
    if (m_level > 1)
        begin = QStringLiteral("SAVEPOINT ") + savepoint(m_level);
    else if (connection.spec().isSqlite())
        begin = QStringLiteral("BEGIN IMMEDIATE");
    else
        begin = QStringLiteral("BEGIN");
    // A refusal to start is told by the exception, not by the layer.
    const bool quiet = connection.m_quiet;
    connection.m_quiet = true;
    const bool begun = connection.exec(begin);
    connection.m_quiet = quiet;
    if (!begun)
        throw DatabaseError(
            QStringLiteral("Cannot start a transaction on \"%1\" (%2): %3")
                .arg(connection.spec().alias, connection.spec().describe(), connection.lastError()),
            connection.lastRefusal());
    connection.m_transactionDepth = m_level;
}

Transaction::~Transaction() {
    if (m_open)
        rollback();
}

void Transaction::commit() {
    const QString end = m_level > 1 ? QStringLiteral("RELEASE SAVEPOINT ") + savepoint(m_level)
                                    : QStringLiteral("COMMIT");
    if (!m_connection.exec(end)) {
        const QString why = m_connection.lastError();
        const Refusal refusal = m_connection.lastRefusal();
        rollback();
        throw DatabaseError(
            QStringLiteral("Cannot commit on \"%1\" (%2): %3; nothing was kept")
                .arg(m_connection.spec().alias, m_connection.spec().describe(), why),
            refusal == Refusal::Data ? Refusal::Unavailable : refusal);
    }
    m_open = false;
    m_connection.m_transactionDepth = m_level - 1;
    m_connection.dropFailedStatements();
}

void Transaction::rollback() {
    m_open = false;
    // The engine may have ended the transaction itself (disk full, I/O):
    // a rollback that finds none has nothing to say.
    const bool quiet = m_connection.m_quiet;
    m_connection.m_quiet = true;
    if (m_level > 1) {
        m_connection.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint(m_level));
        m_connection.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint(m_level));
    } else {
        m_connection.exec(QStringLiteral("ROLLBACK"));
    }
    m_connection.dropFailedStatements();
    m_connection.m_quiet = quiet;
    m_connection.m_transactionDepth = m_level - 1;
}

} // namespace tplus::db
