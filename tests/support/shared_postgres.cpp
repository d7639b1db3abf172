#include "shared_postgres.h"

#include "postgres_server.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>

#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace tplus::test {

namespace {

const QString kAdmin = QStringLiteral("tplus-test-admin");

bool answers(int port) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    return socket.waitForConnected(2000);
}

// The port the CTest fixture wrote, when its server answers there.
int fixturePort() {
    const QString runDir =
        qEnvironmentVariable("TPLUS_TEST_POSTGRES", QStringLiteral(TPLUS_TEST_POSTGRES_DIR));
    QFile file(runDir + QStringLiteral("/port"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const int port = file.readAll().trimmed().toInt();
    return port > 0 && answers(port) ? port : 0;
}

struct Shared {
    int port = 0;
    std::unique_ptr<PostgresServer> own;
};

Shared& shared() {
    static Shared s = [] {
        Shared made;
        made.port = fixturePort();
        if (made.port == 0) {
            made.own = std::make_unique<PostgresServer>();
            if (!made.own->error().isEmpty())
                throw std::runtime_error("PostgreSQL for the tests: " +
                                         made.own->error().toStdString());
            made.port = made.own->port();
        }
        return made;
    }();
    return s;
}

QSqlDatabase admin() {
    QSqlDatabase db = QSqlDatabase::database(kAdmin, false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kAdmin);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(sharedPostgresPort());
        db.setUserName(QStringLiteral("tplus"));
        db.setDatabaseName(QStringLiteral("postgres"));
    }
    if (!db.isOpen() && !db.open())
        throw std::runtime_error("cannot open the test server's database postgres: " +
                                 db.lastError().text().toStdString());
    return db;
}

void run(const QString& sql) {
    QSqlQuery q(admin());
    if (!q.exec(sql))
        throw std::runtime_error(sql.toStdString() + ": " + q.lastError().text().toStdString());
}

QAtomicInt counter;

} // namespace

int sharedPostgresPort() {
    return shared().port;
}

FreshPostgresDatabase::FreshPostgresDatabase(const QString& owner)
    : m_name(QStringLiteral("tplus_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1))),
      m_port(sharedPostgresPort()) {
    QString sql = QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(m_name);
    if (!owner.isEmpty())
        sql += QStringLiteral(" OWNER ") + owner;
    run(sql);
}

FreshPostgresDatabase::~FreshPostgresDatabase() {
    try {
        run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const std::exception&) {
        // A server a test stopped takes its databases along.
    }
}

QString FreshPostgresDatabase::url(const QString& user) const {
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(user).arg(m_port).arg(m_name);
}

} // namespace tplus::test
