// The same schema and statements on PostgreSQL, the engine for sites that
// outgrow one PC: a private server on loopback made by the test.
#include "alias.h"
#include "connection.h"
#include "program_dir_fixture.h"
#include "provisioning.h"
#include "schema.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tplus;

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin");

int freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

bool runAsPostgres(const QStringList& args, QString* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (geteuid() == 0)
        p.start(QStringLiteral("runuser"), QStringList{"-u", "postgres", "--"} + args);
    else
        p.start(args.first(), args.mid(1));
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class PostgresServer {
public:
    PostgresServer() : m_port(freePort()) {
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::WriteOther |
                                                QFile::ExeOther);
        m_data = m_dir.filePath("data");
        QString out;
        if (!runAsPostgres({kBin + "/initdb", "-D", m_data, "-A", "trust", "-U", "tplus"}, &out)) {
            m_error = "initdb: " + out;
            return;
        }
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1")
                                    .arg(m_port)
                                    .arg(m_dir.path());
        if (!runAsPostgres({kBin + "/pg_ctl", "-D", m_data, "-o", options, "-l",
                            m_dir.filePath("log"), "-w", "start"},
                           &out))
            m_error = "pg_ctl start: " + out;
    }
    ~PostgresServer() {
        runAsPostgres({kBin + "/pg_ctl", "-D", m_data, "-m", "immediate", "stop"});
    }
    int port() const { return m_port; }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    int m_port;
    QString m_data;
    QString m_error;
};

} // namespace

TEST(DatabasePostgres, SchemaAndStatementsRunOnPostgres) {
    if (!QFileInfo::exists(kBin + "/initdb"))
        GTEST_SKIP() << "PostgreSQL server is not installed (scripts/install-deps installs it)";
    PostgresServer server;
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    test::ProgramDir dir(false);
    dir.writeLines(
        "databases.ini",
        {QStringLiteral("t+=postgresql://tplus@127.0.0.1:%1/postgres").arg(server.port())});

    const db::ProvisionResult made = db::provision("t+");
    ASSERT_EQ(made.outcome, db::ProvisionOutcome::Created) << made.message.toStdString();
    EXPECT_EQ(db::provision("t+").outcome, db::ProvisionOutcome::AlreadyThere);

    auto t = db::Connection::open(QStringLiteral("t+"));
    EXPECT_TRUE(db::checkSchema(*t).ok) << db::checkSchema(*t).reason.toStdString();
    t->setQuietRefusals(true);
    ASSERT_TRUE(t->exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, telefono, "
                        "estado, nivel, dispersion, fecha) VALUES (?, ?, '0', '0', ?, 1, 2, 3, ?)",
                        {4660, "O'Hara", "0034999", db::dateParam("5/3/8")}));
    EXPECT_FALSE(
        t->exec("INSERT INTO Tarvolin (nserie, referencia_gis) VALUES (?, ?)", {4660, "x"}));
    ASSERT_TRUE(
        t->exec("INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, dispersion, "
                "estado, fecha) VALUES (?, ?, ?, 1, 1, 0, ?)",
                {db::dateParam("24/12/26"), 4660, "O'Hara", db::dateParam("6/3/2008")}));

    db::Query q = t->query("SELECT nserie, telefono, fecha, nserierep FROM Tarvolin WHERE "
                           "lower(referencia_gis) = lower(?)",
                           {"o'hara"});
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asInteger(0), 4660);
    EXPECT_EQ(q.asText(1), QStringLiteral("0034999"));
    EXPECT_EQ(q.asDateText(2), QStringLiteral("05/03/2008"));
    EXPECT_EQ(q.asInteger(3), 0);
    EXPECT_EQ(t->scalar("SELECT fecha FROM Recepcion_Tplus WHERE fecha > 39512 ORDER BY fecha DESC "
                        "LIMIT 1")
                  .toInt(),
              39513);
    db::Query ftp = t->query("SELECT server, \"user\", pass, port, passive FROM ftp");
    ASSERT_EQ(ftp.recordCount(), 1);
    EXPECT_EQ(ftp.asInteger(3), 21);
    EXPECT_TRUE(ftp.asBool(4));
}
