#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tplus::test {

// A private PostgreSQL server on loopback, made and stopped by the test, with
// the database "postgres" open to the user "tplus" without a password.
class PostgresServer {
public:
    static bool installed();

    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    int port() const { return m_port; }
    // Empty when the server runs.
    QString error() const { return m_error; }
    // The databases.ini line pointing an alias at the server.
    QString aliasLine(const QString& alias) const;

private:
    QTemporaryDir m_dir;
    int m_port;
    QString m_data;
    QString m_error;
};

} // namespace tplus::test
