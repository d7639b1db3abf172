#pragma once

#include <QString>

namespace tplus::test {

// The PostgreSQL server the tests of a run share: the one the CTest fixture
// started in the build tree (TPLUS_TEST_POSTGRES may name another folder), else one that this test
// program starts on first use and stops at its end. Throws
// std::runtime_error when there is none.
int sharedPostgresPort();

// A database of its own on the shared server, empty, dropped with the object
// (connections still open to it are cut).
class FreshPostgresDatabase {
public:
    // owner: the role that owns it (the superuser "tplus" when empty).
    explicit FreshPostgresDatabase(const QString& owner = QString());
    ~FreshPostgresDatabase();
    FreshPostgresDatabase(const FreshPostgresDatabase&) = delete;
    FreshPostgresDatabase& operator=(const FreshPostgresDatabase&) = delete;

    QString name() const { return m_name; }
    int port() const { return m_port; }
    // "postgresql://user@127.0.0.1:port/name", the form databases.ini takes.
    QString url(const QString& user = QStringLiteral("tplus")) const;

private:
    QString m_name;
    int m_port = 0;
};

} // namespace tplus::test
