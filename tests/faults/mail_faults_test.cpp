// The mailbox down, its line broken in the middle of a retrieval, or the
// program folder unwritable when the mail is sorted: every data mail ends in
// the database once and leaves the server, at the latest after the next
// cycle.
#include "analyzer_road.h"
#include "fault_counts.h"
#include "mail_intake.h"
#include "modem_simulator.h"
#include "peak_memory.h"
#include "pop3_test_server.h"
#include "qt_serial_port.h"
#include "unwritable_path.h"
#include "wait_until.h"

#include <QProcess>

namespace tplus::test {
namespace {

QByteArray dataMail(int serial) {
    return rawMail("**Dunmorel GPRS SMS Data**",
                   "GPRS0001+34600000012*0001_ABCDEFG" + loggerReport(serial));
}

class MailFaults : public AnalyzerRoad {
protected:
    MailFaults() { allowPlainLogin(dir.path()); } // no test server here does TLS

    // One cycle without modem on this mailbox, then the analyzer's pass.
    void mailCycle(const QString& hostAndPort, const QString& user, const QString& password) {
        gateway::CheckCycle cycle(gateway::QtSerialPort::factory(), fastTimings());
        gateway::MailIntake intake;
        cycle.setMailStep(&intake);
        gateway::GatewaySettings settings;
        settings.serial.portName = QStringLiteral("COM0");
        settings.mailbox = {hostAndPort, user, password};
        ASSERT_TRUE(runOneCycle(cycle, settings, 40000));
        ASSERT_TRUE(analyzerPassOver(dir.path())) << filesLeft().toStdString();
    }
    RoadOutcome outcome() {
        auto t = dir.open();
        return RoadOutcome::of(*t, dir.path());
    }
    // Each of this many mails stored once, no file left.
    void expectStoredOnce(int mails, const QString& context = {}) {
        const RoadOutcome out = outcome();
        EXPECT_EQ(out.readings, mails) << out.describe().toStdString() << "\n"
                                       << context.toStdString();
        EXPECT_EQ(out.serials, mails) << out.describe().toStdString();
        EXPECT_EQ(out.keptFiles, 0);
    }
};

TEST_F(MailFaults, AMailboxDownKeepsTheMailForTheNextCycle) {
    Pop3TestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    server.addMessage(dataMail(701));
    server.addMessage(dataMail(702));

    mailCycle(QStringLiteral("127.0.0.1:%1").arg(Pop3TestServer::unusedPort()), server.user(),
              server.password());
    EXPECT_EQ(outcome().readings, 0);
    mailCycle(server.hostAndPort(), server.user(), server.password());

    expectStoredOnce(2);
    EXPECT_TRUE(server.messages().isEmpty());
}

// Mail that cannot be written into message files stays on the server, and
// the operator is told which file; writable again, the next cycle stores it once.
TEST_F(MailFaults, MailSortedIntoAnUnwritableFolderStaysOnTheServer) {
    Pop3TestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    server.addMessage(dataMail(721));
    server.addMessage(dataMail(722));
    ExpectedProblems anyProblem; // the folder is told; the test counts instead

    UnwritablePath unwritable(dir.path());
    ASSERT_TRUE(unwritable.made()) << unwritable.why().toStdString();
    mailCycle(server.hostAndPort(), server.user(), server.password());
    unwritable.release();
    EXPECT_EQ(outcome().readings, 0);
    EXPECT_EQ(server.messages().size(), 2);
    EXPECT_TRUE(errors.join('\n').contains(QDir::toNativeSeparators(dir.path())))
        << errors.join(" | ").toStdString();

    mailCycle(server.hostAndPort(), server.user(), server.password());
    expectStoredOnce(2);
    EXPECT_TRUE(server.messages().isEmpty());
}

// A mail nested 5,000 levels deep and one of 100 MB among SMS and data mails:
// the gateway lives, holds little memory, and stores everything else once;
// the two stay on the server.
TEST_F(MailFaults, HostileMailsLeaveTheRestStoredAndTheMemoryBounded) {
    tools::ModemSimulator sim(dir.file("sim"));
    QDir(dir.path()).mkpath("sim");
    ASSERT_TRUE(sim.start(unreadReports(801, 2))) << sim.errorString().toStdString();
    Pop3TestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    server.addMessage(nestedMail(5000, "**Dunmorel GPRS SMS Data**",
                                 "GPRS0001+34600000012*0001_ABCDEFG" + loggerReport(811)));
    QByteArray big = "GPRS0001+34600000012*0001_ABCDEFG" + loggerReport(812) + "\r\n";
    const QByteArray line = QByteArray(998, 'x') + "\r\n";
    big.reserve(100 * 1024 * 1024 + line.size());
    while (big.size() < 100 * 1024 * 1024)
        big += line;
    server.addMessage(rawMail("**Dunmorel GPRS SMS Data**", big));
    big = QByteArray();
    server.addMessage(dataMail(813));
    server.addMessage(dataMail(814));

    for (int round = 0; round < 2; ++round) {
        resetPeakMemory();
        const qint64 before = peakMemory();
        gateway::CheckCycle cycle(gateway::QtSerialPort::factory(), fastTimings());
        gateway::MailIntake intake;
        cycle.setMailStep(&intake);
        gateway::GatewaySettings settings;
        settings.serial.portName = sim.devicePath();
        settings.deleteAfterProcessing = true;
        settings.waits.listingEndMs = 0;
        settings.mailbox = {server.hostAndPort(), server.user(), server.password()};
        ASSERT_TRUE(runOneCycle(cycle, settings, 40000)) << round;
        const qint64 grown = peakMemory() - before;
        ASSERT_GT(before, 0) << "no peak memory from /proc";
        RecordProperty("peak_growth_bytes_round_" + std::to_string(round), std::to_string(grown));
        EXPECT_LT(grown, 48 * 1024 * 1024) << "round " << round << ": " << grown << " bytes";
        ASSERT_TRUE(analyzerPassOver(dir.path())) << filesLeft().toStdString();
    }
    sim.stop();
    expectStoredOnce(4);
    EXPECT_EQ(server.messages().size(), 2);
}

class MailBrokenMidRetrieval : public MailFaults, public ::testing::WithParamInterface<int> {};

TEST_P(MailBrokenMidRetrieval, EveryMailIsStoredOnceAndLeavesTheServer) {
    const QString maildir = dir.file("mailbox");
    QDir(dir.path()).mkpath("mailbox");
    for (int i = 1; i <= 3; ++i) {
        QFile file(maildir + QStringLiteral("/%1.eml").arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(dataMail(710 + i));
    }
    QProcess server;
    server.start("python3", {QStringLiteral(TPLUS_TEST_SOURCE_DIR "/pop3_breaking_server.py"),
                             maildir, QString::number(GetParam())});
    ASSERT_TRUE(server.waitForReadyRead(10000)) << server.readAllStandardError().toStdString();
    const int port = server.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);

    mailCycle(QStringLiteral("127.0.0.1:%1").arg(port), "ana", "secret");
    mailCycle(QStringLiteral("127.0.0.1:%1").arg(port), "ana", "secret");
    const QString commands = QString::fromLatin1(server.readAllStandardOutput());
    server.kill();
    server.waitForFinished(5000);

    ASSERT_TRUE(commands.contains("broken")) << commands.toStdString();
    expectStoredOnce(3, commands);
    EXPECT_EQ(QDir(maildir).entryList(QDir::Files), QStringList{}) << commands.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AtMessage, MailBrokenMidRetrieval, ::testing::Values(1, 2, 3));

} // namespace
} // namespace tplus::test
