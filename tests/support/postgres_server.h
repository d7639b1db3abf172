#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tplus::test {

// A PostgreSQL server on loopback, made, started and stopped by the tests.
// The superuser "tplus" logs in without a password; the role "tplus_secret"
// (password kSecretPassword) only with its password, for the password tests.
class PostgresServer {
public:
    static bool installed();
    static inline const char* const kSecretRole = "tplus_secret";
    static inline const char* const kSecretPassword = "s3cret-W0rd";

    // In a temporary folder of its own, or in runDir (kept after stop).
    // Durable: every commit flushed to disk, as on a site (the benchmarks);
    // else no flush, as tests want (a commit still survives a stopped server).
    PostgresServer();
    explicit PostgresServer(const QString& runDir, bool durable = false);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    int port() const { return m_port; }
    // Empty when the server runs.
    QString error() const { return m_error; }
    // The databases.ini line pointing an alias at a database of the server.
    QString aliasLine(const QString& alias, const QString& database = "postgres") const;

    // Stops the server at once (connections are cut) and starts it again on
    // the same port. Both return an empty text or what went wrong.
    QString stop();
    QString start();
    // Leaves the server running when the object goes (the CTest fixture).
    void detach() { m_detached = true; }

private:
    void make(const QString& runDir, bool durable);

    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_runDir;
    int m_port = 0;
    QString m_data;
    QString m_error;
    bool m_running = false;
    bool m_detached = false;
};

// Stops the server whose data folder is runDir/data, if one runs there.
void stopPostgresIn(const QString& runDir);

} // namespace tplus::test
