#pragma once

#include "connection.h"
#include "engine.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace tplus::test {

class FreshPostgresDatabase;
class PostgresServer;

// A temporary program directory set as TPLUS_HOME for the life of the
// object, optionally with both databases made by the provisioning code.
class ProgramDir {
public:
    explicit ProgramDir(bool withDatabases = true);
    // Both databases on this engine: SQLite files, or two fresh databases of
    // the shared PostgreSQL server named by databases.ini.
    explicit ProgramDir(Engine engine);
    // "t+" only, made in the database "postgres" of a server of the test's
    // own (one that the test stops and starts).
    explicit ProgramDir(const PostgresServer& server);
    ~ProgramDir();

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // Writes a text file (CR LF after every line) in the directory;
    // modem.ini and databases.ini unreadable for others.
    void writeLines(const QString& name, const QStringList& lines) const;
    std::unique_ptr<db::Connection> open(const QString& alias = QStringLiteral("t+")) const;

private:
    void enter();

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<FreshPostgresDatabase>> m_postgres;
    QByteArray m_previousHome;
    bool m_hadHome = false;
};

} // namespace tplus::test
