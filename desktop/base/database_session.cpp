#include "database_session.h"

#include "alias.h"

namespace tplus::desktop {

DatabaseSession::DatabaseSession() : m_workingAlias(QString::fromLatin1(db::kFixedAlias)) {
    db::Connection& fixedDb = connection(m_workingAlias);
    // The FTP settings are read whole from here later; without them the
    // window cannot work, so a missing table stops the start.
    try {
        fixedDb.query(QStringLiteral("SELECT server, \"user\", pass, port, passive FROM ftp"));
    } catch (const db::DatabaseError& error) {
        throw db::DatabaseError(
            QStringLiteral("Cannot open the FTP settings (table ftp) of database \"%1\" (%2): %3")
                .arg(m_workingAlias, fixedDb.spec().describe(), error.text()));
    }
}

db::Connection& DatabaseSession::fixed() {
    return connection(QString::fromLatin1(db::kFixedAlias));
}

db::Connection& DatabaseSession::connection(const QString& alias) {
    auto it = m_connections.find(alias);
    if (it == m_connections.end())
        it = m_connections
                 .emplace(alias, db::Connection::openFor(alias, db::Connection::Work::Writing))
                 .first;
    return *it->second;
}

db::Connection& DatabaseSession::working() {
    return connection(m_workingAlias);
}

void DatabaseSession::retarget(const QString& alias) {
    m_workingAlias = alias;
}

} // namespace tplus::desktop
