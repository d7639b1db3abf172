// Passwords of a PostgreSQL alias: the password file when databases.ini has
// none, a password in databases.ini only while no user outside its group can
// read it, and
// the password in no message.
#include "connection.h"
#include "expected_problems.h"
#include "postgres_server.h"
#include "program_dir_fixture.h"
#include "provisioning.h"
#include "shared_postgres.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tplus;

namespace {

const QString kRole = QLatin1String(test::PostgresServer::kSecretRole);
const QString kPassword = QLatin1String(test::PostgresServer::kSecretPassword);

// Sets an environment variable (or unsets it) for the life of the object.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const QString& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~EnvironmentValue() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

enum class Where { PasswordFile, HomePasswordFile, DatabasesIni, Nowhere };

struct PasswordCase {
    const char* name;
    Where where;
    QString password;                  // the one written where `where` says
    QFile::Permissions iniPermissions; // of databases.ini
    bool opens;
    const char* messageHas; // part of the refusal, when it does not open
};

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
const QFile::Permissions kEveryone = kOwnerOnly | QFile::ReadGroup | QFile::ReadOther;

void writeFile(const QString& path, const QByteArray& text, QFile::Permissions permissions) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text);
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

} // namespace

TEST(DatabasePasswords, PasswordFileOrAPrivateDatabasesIni) {
    const QString wrong = QStringLiteral("not-the-W0rd");
    const PasswordCase cases[] = {
        {"no password in databases.ini: PGPASSFILE", Where::PasswordFile, kPassword, kEveryone,
         true, ""},
        {"no password in databases.ini: ~/.pgpass", Where::HomePasswordFile, kPassword, kEveryone,
         true, ""},
        {"a wrong password in the password file", Where::PasswordFile, wrong, kEveryone, false,
         "password authentication failed"},
        {"no password anywhere", Where::Nowhere, QString(), kEveryone, false,
         "no password supplied"},
        {"a password in a databases.ini of its owner only", Where::DatabasesIni, kPassword,
         kOwnerOnly, true, ""},
        {"a password in a databases.ini its group can read", Where::DatabasesIni, kPassword,
         kOwnerOnly | QFile::ReadGroup, true, ""},
        {"a password in a databases.ini others can read", Where::DatabasesIni, kPassword, kEveryone,
         false, "chmod o-rwx"},
        {"a wrong password in a private databases.ini", Where::DatabasesIni, wrong, kOwnerOnly,
         false, "password authentication failed"},
    };
    test::FreshPostgresDatabase database(kRole);
    for (const PasswordCase& k : cases) {
        SCOPED_TRACE(k.name);
        test::ProgramDir dir(false);
        QTemporaryDir home;
        const QString passFile = home.filePath("pgpass");
        const QByteArray passLine = QStringLiteral("127.0.0.1:%1:%2:%3:%4\n")
                                        .arg(database.port())
                                        .arg(database.name(), kRole, k.password)
                                        .toLocal8Bit();
        EnvironmentValue passEnv("PGPASSFILE", k.where == Where::PasswordFile
                                                   ? passFile
                                                   : home.filePath("no-such-file"));
        EnvironmentValue homeEnv("HOME", home.path());
        if (k.where == Where::PasswordFile)
            writeFile(passFile, passLine, kOwnerOnly);
        if (k.where == Where::HomePasswordFile) {
            writeFile(home.filePath(".pgpass"), passLine, kOwnerOnly);
            qunsetenv("PGPASSFILE");
        }
        QString url = database.url(kRole);
        if (k.where == Where::DatabasesIni)
            url.replace(kRole + "@", kRole + ":" + k.password + "@");
        writeFile(dir.file("databases.ini"), ("t+=" + url + "\r\n").toLocal8Bit(),
                  k.iniPermissions);

        test::ExpectedProblems problems;
        QString refusal;
        try {
            auto c = db::Connection::open(QStringLiteral("t+"));
            EXPECT_EQ(c->scalar("SELECT current_user").toString(), kRole);
            // A refused statement's message names the server, not the password.
            c->exec("SELECT * FROM no_such_table");
            for (const QString& text : problems.texts() + QStringList{c->spec().describe()})
                EXPECT_FALSE(text.contains(k.password)) << text.toStdString();
        } catch (const db::DatabaseError& error) {
            refusal = error.text();
            EXPECT_TRUE(error.unavailable());
        }
        EXPECT_EQ(refusal.isEmpty(), k.opens) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(k.messageHas)) << refusal.toStdString();
        if (!k.password.isEmpty()) {
            EXPECT_FALSE(refusal.contains(k.password)) << refusal.toStdString();
        }
    }
}

// What the operator runs: tplus-db on a databases.ini others can read says
// why on standard error, and the password is on no output of it.
TEST(DatabasePasswords, ProvisioningRefusesAReadableIniWithoutShowingThePassword) {
    test::FreshPostgresDatabase database(kRole);
    test::ProgramDir dir(false);
    QString url = database.url(kRole);
    url.replace(kRole + "@", kRole + ":" + kPassword + "@");
    writeFile(dir.file("databases.ini"), ("t+=" + url + "\r\n").toLocal8Bit(), kEveryone);
    const auto run = [&] {
        QProcess tool;
        tool.start(QStringLiteral(TPLUS_BIN_DIR "/tplus-db"), {"create", "t+"});
        EXPECT_TRUE(tool.waitForFinished(30000));
        return std::make_pair(tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardOutput() +
                                                                      tool.readAllStandardError()));
    };
    const auto [refusedStatus, refused] = run();
    EXPECT_EQ(refusedStatus, 1);
    EXPECT_TRUE(refused.contains("other users can read it")) << refused.toStdString();
    EXPECT_FALSE(refused.contains(kPassword)) << refused.toStdString();

    ASSERT_TRUE(QFile::setPermissions(dir.file("databases.ini"), kOwnerOnly));
    const auto [madeStatus, made] = run();
    EXPECT_EQ(madeStatus, 0) << made.toStdString();
    EXPECT_TRUE(made.contains("created")) << made.toStdString();
    EXPECT_FALSE(made.contains(kPassword)) << made.toStdString();
}

// libpq's sslmode (and sslrootcert) pass from the URL to the server's
// connection; anything else after the "?" is refused, not dropped. The
// test's server has no TLS, so a mode that insists on it must fail there.
TEST(DatabaseUrlOptions, SslModeReachesTheConnection) {
    test::FreshPostgresDatabase database(kRole);
    QTemporaryDir home;
    const QString passFile = home.filePath("pgpass");
    writeFile(passFile,
              QStringLiteral("127.0.0.1:%1:%2:%3:%4\n")
                  .arg(database.port())
                  .arg(database.name(), kRole, kPassword)
                  .toLocal8Bit(),
              kOwnerOnly);
    EnvironmentValue passEnv("PGPASSFILE", passFile);
    struct {
        const char* query;
        bool opens;
        const char* messageHas;
    } const cases[] = {
        {"?sslmode=disable", true, ""},
        {"?sslmode=prefer", true, ""},
        {"?sslmode=require", false, "SSL"},
        {"?sslmode=verify-full&sslrootcert=/nonexistent/root.crt", false, "SSL was required"},
        {"?sslmode=sometimes", false, "only sslmode"},
        {"?sslmode=disable%20host=elsewhere", false, "only sslmode"},
        {"?options=-c%20search_path=evil", false, "\"options=-c search_path=evil\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        test::ProgramDir dir(false);
        writeFile(dir.file("databases.ini"),
                  ("t+=" + database.url(kRole) + c.query + "\r\n").toLocal8Bit(), kEveryone);
        test::ExpectedProblems problems;
        QString refusal;
        try {
            auto connection = db::Connection::open(QStringLiteral("t+"));
            EXPECT_EQ(connection->scalar("SELECT current_user").toString(), kRole);
        } catch (const db::DatabaseError& error) {
            refusal = error.text();
        }
        EXPECT_EQ(refusal.isEmpty(), c.opens) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(c.messageHas)) << refusal.toStdString();
    }
}
