#include "modem_ini.h"
#include "pop3_test_server.h"
#include "program_dir_fixture.h"

#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The program itself: started with a modem.ini that names no modem, it runs
// until it is told to end, and a termination signal ends it like "Salir".
class GatewayProgram : public ::testing::TestWithParam<int> {};

TEST_P(GatewayProgram, EndsCleanlyOnTerminationSignal) {
    tplus::test::ProgramDir dir(false);
    dir.writeLines("modem.ini", {"p",      "COM0", "b",  "3", "d",  "2", "p", "0", "s", "1", "i",
                                 "600000", "b",    "no", "a", "no", "h", "",  "u", "",  "c", ""});
    QProcess pellinor;
    pellinor.setProcessChannelMode(QProcess::MergedChannels);
    pellinor.start(QStringLiteral(TPLUS_BIN_DIR "/pellinor"), {});
    ASSERT_TRUE(pellinor.waitForStarted(5000)) << pellinor.errorString().toStdString();
    // Still running after its start-up (and the hiding into the tray).
    EXPECT_FALSE(pellinor.waitForFinished(1500)) << pellinor.readAll().toStdString();
    ::kill(static_cast<pid_t>(pellinor.processId()), GetParam());
    ASSERT_TRUE(pellinor.waitForFinished(5000));
    EXPECT_EQ(pellinor.exitStatus(), QProcess::NormalExit) << pellinor.readAll().toStdString();
    EXPECT_EQ(pellinor.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(GatewaySignals, GatewayProgram, ::testing::Values(SIGTERM, SIGINT));

// A mail server that accepts and never speaks holds the exchange; the
// termination signal still ends the program at once.
TEST(GatewayProgramMail, TerminationSignalEndsAHungMailExchangeWithinTwoSeconds) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    tplus::test::ProgramDir dir(false);
    dir.writeLines("modem.ini", tplus::test::modemIniLines(
                                    "COM0", "1000", false,
                                    QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()), "ana",
                                    "Pw-3318-avocet"));
    QProcess pellinor;
    pellinor.setProcessChannelMode(QProcess::MergedChannels);
    pellinor.start(QStringLiteral(TPLUS_BIN_DIR "/pellinor"), {});
    ASSERT_TRUE(pellinor.waitForStarted(5000)) << pellinor.errorString().toStdString();
    // The cycle reaches its mail step some 22 s after its first tick.
    ASSERT_TRUE(tplus::test::waitUntil([&] { return silent.hasPendingConnections(); }, 60000))
        << pellinor.readAll().toStdString();
    QThread::msleep(300); // well into the wait for the greeting
    ASSERT_EQ(pellinor.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(pellinor.processId()), SIGTERM);
    EXPECT_TRUE(pellinor.waitForFinished(2000)) << "still waiting for the mail server";
    if (pellinor.state() != QProcess::NotRunning) {
        pellinor.kill();
        pellinor.waitForFinished(5000);
    }
    EXPECT_EQ(pellinor.exitStatus(), QProcess::NormalExit) << pellinor.readAll().toStdString();
    EXPECT_EQ(pellinor.exitCode(), 0);
}

// A modem.ini whose mailbox password any user can read: the program says
// which chmod mends it, its cycles go on, and the mailbox never sees a login.
TEST(GatewayProgramMail, ModemIniOthersCanReadIsRefusedAndTheMailboxNeverContacted) {
    QTcpServer mailbox;
    ASSERT_TRUE(mailbox.listen(QHostAddress::LocalHost));
    tplus::test::ProgramDir dir(false);
    dir.writeLines("modem.ini", tplus::test::modemIniLines(
                                    "COM0", "1000", false,
                                    QStringLiteral("127.0.0.1:%1").arg(mailbox.serverPort()), "ana",
                                    "Pw-5120-godwit"));
    ASSERT_TRUE(QFile::setPermissions(dir.file("modem.ini"), QFile::ReadOwner | QFile::WriteOwner |
                                                                 QFile::ReadGroup |
                                                                 QFile::ReadOther));
    QProcess pellinor;
    pellinor.setProcessChannelMode(QProcess::MergedChannels);
    pellinor.start(QStringLiteral(TPLUS_BIN_DIR "/pellinor"), {});
    ASSERT_TRUE(pellinor.waitForStarted(5000)) << pellinor.errorString().toStdString();
    QByteArray output;
    // A whole cycle, mail step included, has run once the status file is there.
    const bool cycled = tplus::test::waitUntil(
        [&] {
            output += pellinor.readAll();
            return QFile::exists(dir.file("pellinor-status.json"));
        },
        60000);
    ::kill(static_cast<pid_t>(pellinor.processId()), SIGTERM);
    pellinor.waitForFinished(10000);
    output += pellinor.readAll();
    EXPECT_TRUE(cycled) << output.toStdString();
    EXPECT_TRUE(output.contains("chmod o-rwx " + QFile::encodeName(dir.file("modem.ini"))))
        << output.toStdString();
    EXPECT_FALSE(output.contains("Pw-5120-godwit"));
    EXPECT_FALSE(mailbox.hasPendingConnections()) << "the mailbox was contacted";
}

// The program on a real mailbox holding a mail nested 5,000 levels deep
// (which once killed it at every cycle): it runs on, sorts the data e-mail
// after it and leaves the nested one on the server.
TEST(GatewayProgramMail, DeeplyNestedMailLeavesTheProgramRunningAndTheNextMailSorted) {
    tplus::test::Pop3TestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const QByteArray marker = "**Dunmorel GPRS SMS Data**";
    server.addMessage(
        tplus::test::nestedMail(5000, marker, "GPRS0001+34600111222*0001_ABCDEFGvesk1"));
    server.addMessage(tplus::test::rawMail(marker, "GPRS0001+34600111222*0001_ABCDEFGvesk2"));
    tplus::test::ProgramDir dir(false);
    QDir(dir.path()).mkpath("histo");
    tplus::test::allowPlainLogin(dir.path());
    dir.writeLines("modem.ini",
                   tplus::test::modemIniLines("COM0", "1000", false, server.hostAndPort(),
                                              server.user(), server.password()));
    QProcess pellinor;
    pellinor.setProcessChannelMode(QProcess::MergedChannels);
    pellinor.start(QStringLiteral(TPLUS_BIN_DIR "/pellinor"), {});
    ASSERT_TRUE(pellinor.waitForStarted(5000)) << pellinor.errorString().toStdString();
    QByteArray output;
    // The data e-mail leaves the server only once its message file is written.
    const bool sorted = tplus::test::waitUntil(
        [&] {
            output += pellinor.readAll();
            return server.messages().size() == 1 || pellinor.state() != QProcess::Running;
        },
        60000, 200);
    EXPECT_TRUE(sorted) << output.toStdString();
    ASSERT_EQ(pellinor.state(), QProcess::Running) << output.toStdString();
    ::kill(static_cast<pid_t>(pellinor.processId()), SIGTERM);
    ASSERT_TRUE(pellinor.waitForFinished(10000));
    output += pellinor.readAll();
    EXPECT_EQ(pellinor.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(pellinor.exitCode(), 0);
    const QList<QByteArray> left = server.messages();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().contains("boundary=\"b4999\""));
    EXPECT_TRUE(output.contains("left on the server and not retrieved again"))
        << output.toStdString();
}

} // namespace
