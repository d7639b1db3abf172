#include "transaction.h"

namespace tplus::db {

namespace {

QString savepoint(int level) {
    return QStringLiteral("tplus_step_%1").arg(level);
}

} // namespace

Transaction::Transaction(Connection& connection, Nested nested)
    : m_connection(connection), m_level(connection.m_transactionDepth + 1),
      m_savepoint(m_level > 1 && nested != Nested::Joins &&
                  (nested == Nested::Savepoint || connection.spec().isSqlite())) {
    if (m_level > 1 && !m_savepoint) {
        connection.m_transactionDepth = m_level;
        return;
    }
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
    const auto refused = [this](const QString& why, Refusal refusal) {
        return DatabaseError(
            QStringLiteral("Cannot commit on \"%1\" (%2): %3; nothing was kept")
                .arg(m_connection.spec().alias, m_connection.spec().describe(), why),
            refusal == Refusal::Data ? Refusal::Unavailable : refusal);
    };
    // The server would answer the commit by a rollback, without an error.
    if (m_connection.m_uncommittable) {
        rollback();
        throw refused(QStringLiteral("a statement of the transaction was refused before"),
                      Refusal::Unavailable);
    }
    if (m_level > 1 && !m_savepoint) {
        m_open = false;
        m_connection.m_transactionDepth = m_level - 1;
        return;
    }
    const QString end = m_level > 1 ? QStringLiteral("RELEASE SAVEPOINT ") + savepoint(m_level)
                                    : QStringLiteral("COMMIT");
    if (!m_connection.exec(end)) {
        const QString why = m_connection.lastError();
        const Refusal refusal = m_connection.lastRefusal();
        rollback();
        throw refused(why, refusal);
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
    if (m_level > 1 && !m_savepoint) {
        // Its rows stay in the larger transaction, which may then not commit;
        // its failed statements are freed when that one is rolled back.
        m_connection.m_uncommittable = true;
    } else if (m_level > 1) {
        if (m_connection.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint(m_level)))
            m_connection.m_uncommittable = false;
        m_connection.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint(m_level));
        m_connection.dropFailedStatements();
    } else {
        m_connection.exec(QStringLiteral("ROLLBACK"));
        m_connection.m_uncommittable = false;
        m_connection.dropFailedStatements();
    }
    m_connection.m_quiet = quiet;
    m_connection.m_transactionDepth = m_level - 1;
}

} // namespace tplus::db
