#include "ftp_settings.h"

#include "io_error.h"

#include <QStringList>

namespace tplus::desktop {

namespace {

// "user" is a reserved word on PostgreSQL; quoted it works on every engine.
const QStringList kModifyStatement = {
    QStringLiteral("UPDATE ftp"),  QStringLiteral("SET \"user\" = ?,"),
    QStringLiteral("server = ?,"), QStringLiteral("pass = ?,"),
    QStringLiteral("port = ?,"),   QStringLiteral("passive = ?"),
};

int columnOf(const db::Query& q, const char* name) {
    for (int i = 0; i < q.columnCount(); ++i)
        if (q.columnName(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    throw db::DatabaseError(QStringLiteral("Table ftp has no column %1").arg(name));
}

// The first row, columns looked up by name: "select *" gives them in the
// table's order, which another engine may not share.
FtpSettings firstRow(db::Connection& c, const QString& sql) {
    const db::Query q = c.query(sql);
    if (q.eof())
        throw OperationError(
            QStringLiteral("Table ftp of database \"%1\" holds no row").arg(c.spec().describe()));
    FtpSettings s;
    s.server = q.asText(columnOf(q, "server"));
    s.user = q.asText(columnOf(q, "user"));
    s.pass = q.asText(columnOf(q, "pass"));
    s.port = static_cast<int>(q.asInteger(columnOf(q, "port")));
    s.passive = q.asBool(columnOf(q, "passive"));
    return s;
}

} // namespace

FtpSettingsQuery::FtpSettingsQuery(db::Connection& fixedDb) : m_db(fixedDb) {
    // A table without its row shows empty fields; "Save" then changes nothing.
    try {
        m_values = firstRow(m_db, QStringLiteral("select * from ftp"));
    } catch (const OperationError&) {
        m_values = FtpSettings{};
    }
}

void FtpSettingsQuery::hold(const FtpSettings& typed) {
    m_values = typed;
    m_unsaved = true;
}

void FtpSettingsQuery::save(const FtpSettings& typed) {
    m_values = typed;
    m_unsaved = true;
    if (!m_db.exec(kModifyStatement.join(QLatin1Char('\n')),
                   {typed.user, typed.server, typed.pass, typed.port, typed.passive}))
        throw OperationError(
            QStringLiteral("The FTP settings were not saved: %1").arg(m_db.lastError()));
    m_unsaved = false;
}

FtpSettings readFtpSettings(db::Connection& fixedDb) {
    return firstRow(fixedDb, QStringLiteral("select server,\"user\",pass,port,passive from ftp"));
}

} // namespace tplus::desktop
