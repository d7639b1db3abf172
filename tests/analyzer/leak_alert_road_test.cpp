// The real analyzer raising leak alerts: one SMS file and one e-mail on a
// real SMTP server per leak, whatever is stored again, wherever the
// analyzer is killed, however many analyzers share one PostgreSQL server.
#include "analyzer_fixture.h"
#include "connection.h"
#include "program_dir_fixture.h"
#include "smtp_test_server.h"
#include "vesk_run.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace tplus::test {
namespace {

// A report of serial 0x3E41C9 (4080073), leaking or not, on that day of March 2008.
QByteArray leakReport(bool leak, int day) {
    RecordFields r;
    r.status = leak ? QStringLiteral("20") : QStringLiteral("00");
    r.day = QStringLiteral("%1").arg(day, 2, 16, QLatin1Char('0')).toUpper();
    return reportText("0012", "01", {r}).toLatin1();
}

void writeMessage(const ProgramDir& dir, const QString& name, const QByteArray& text) {
    QFile file(dir.file(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(headerLine("34600000012").toLatin1() + "\r\n" + text + "\r\n");
}

void writeAlertSettings(const ProgramDir& dir, int smtpPort, const QStringList& more = {}) {
    dir.writeLines("alerts.ini",
                   QStringList{"sms = +34600111222", "mail = crew@example.org, chief@example.org",
                               QStringLiteral("smtp = 127.0.0.1:%1").arg(smtpPort),
                               "from = tplus@example.org", "tls = no", "timeout = 5"} +
                       more);
}

QStringList outboxFiles(const ProgramDir& dir) {
    return QDir(dir.file("outbox")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

int alertRows(const ProgramDir& dir) {
    auto c = dir.open();
    return c->scalar("SELECT COUNT(*) FROM leak_alerts").toInt();
}

class LeakAlertRoad : public ::testing::Test {
protected:
    void SetUp() override {
        dir.writeLines("vesk.ini", {"", "0", "", ""});
        ASSERT_EQ(smtp.start(), QString());
        writeAlertSettings(dir, smtp.port());
    }
    VeskRun vesk() { return runVesk(dir, {{"VESK_PAUSE_MS", "0"}}); }

    ProgramDir dir;
    SmtpTestServer smtp;
};

TEST_F(LeakAlertRoad, OneLeakGivesOneSmsAndOneMailWhateverComesAfter) {
    writeMessage(dir, "46000,1.vesk", leakReport(true, 5));
    VeskRun run = vesk();
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    ASSERT_EQ(outboxFiles(dir), QStringList{"leak-alert-1.txt"}) << run.standardError.toStdString();
    QFile sms(dir.file("outbox/leak-alert-1.txt"));
    ASSERT_TRUE(sms.open(QIODevice::ReadOnly));
    EXPECT_EQ(sms.readAll(), "+34600111222;LEAK 4080073 serial 4080073 level 100 spread 20 day "
                             "05/03/2008, no position\r\n");
    ASSERT_EQ(smtp.messages().size(), 1) << run.standardError.toStdString();
    EXPECT_EQ(smtp.envelope(1), "tplus@example.org\ncrew@example.org,chief@example.org");
    EXPECT_TRUE(smtp.messages()[0].contains("Subject: Leak: logger 4080073"));
    EXPECT_TRUE(smtp.messages()[0].contains("Message-ID: <leak-alert-1.", Qt::CaseInsensitive))
        << smtp.messages()[0].toStdString();

    // The gateway sends the file; then the same file is stored again, and
    // another report says leak: nothing more goes out.
    QFile::remove(dir.file("outbox/leak-alert-1.txt"));
    writeMessage(dir, "46000,1.vesk", leakReport(true, 5));
    writeMessage(dir, "46000,2.vesk", leakReport(true, 6));
    run = vesk();
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(outboxFiles(dir).isEmpty());
    EXPECT_EQ(smtp.messages().size(), 1);
    EXPECT_EQ(alertRows(dir), 1);

    // Out of the leak and into it again: a new alert.
    writeMessage(dir, "46000,3.vesk", leakReport(false, 7));
    writeMessage(dir, "46000,4.vesk", leakReport(true, 8));
    run = vesk();
    EXPECT_EQ(outboxFiles(dir), QStringList{"leak-alert-2.txt"}) << run.standardError.toStdString();
    EXPECT_EQ(smtp.messages().size(), 2);
}

TEST_F(LeakAlertRoad, AServerThatIsDownKeepsTheMailAndSaysSoOnce) {
    smtp.stop();
    writeMessage(dir, "46000,1.vesk", leakReport(true, 5));
    const VeskRun first = vesk();
    EXPECT_EQ(outboxFiles(dir).size(), 1) << "the SMS does not wait for the mail";
    EXPECT_TRUE(first.standardError.contains("did not go; it is kept for the next pass"))
        << first.standardError.toStdString();
    const VeskRun second = vesk();
    EXPECT_FALSE(second.standardError.contains("did not go")) << second.standardError.toStdString();
    ASSERT_EQ(smtp.start(), QString());
    const VeskRun third = vesk();
    EXPECT_EQ(smtp.messages().size(), 1) << third.standardError.toStdString();
    EXPECT_EQ(outboxFiles(dir).size(), 1);
}

TEST_F(LeakAlertRoad, QuietHoursHoldTheAlert) {
    const QTime now = QTime::currentTime();
    // Quiet from an hour ago to an hour from now.
    writeAlertSettings(
        dir, smtp.port(),
        {QStringLiteral("quiet = %1-%2")
             .arg(now.addSecs(-3600).toString("HH:mm"), now.addSecs(3600).toString("HH:mm"))});
    writeMessage(dir, "46000,1.vesk", leakReport(true, 5));
    const VeskRun run = vesk();
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(outboxFiles(dir).isEmpty());
    EXPECT_TRUE(smtp.messages().isEmpty());
    EXPECT_EQ(alertRows(dir), 1) << "held, not lost";
    writeAlertSettings(dir, smtp.port());
    vesk();
    EXPECT_EQ(outboxFiles(dir).size(), 1);
    EXPECT_EQ(smtp.messages().size(), 1);
}

// Killed after the leak's reading was committed, before anything went out;
// then killed in the middle of the SMTP exchange: one SMS, one mail in all.
TEST_F(LeakAlertRoad, KilledAndStartedAgainItSendsOnce) {
    writeMessage(dir, "46000,1.vesk", leakReport(true, 5));
    writeMessage(dir, "46000,2.vesk", leakReport(true, 6));
    QProcess vesk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TPLUS_HOME", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VESK_PASS_DELAY_MS", "0");
    env.insert("VESK_PAUSE_MS", "3000"); // the pause after each file: time to kill
    vesk.setProcessEnvironment(env);
    vesk.start(QStringLiteral(TPLUS_BIN_DIR "/vesk"), {});
    ASSERT_TRUE(vesk.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return alertRows(dir) == 1; }, 30000, 10));
    ::kill(static_cast<pid_t>(vesk.processId()), SIGKILL);
    ASSERT_TRUE(vesk.waitForFinished(10000));
    ASSERT_TRUE(outboxFiles(dir).isEmpty()) << "killed before the alert went out";

    // A server that takes its time over each recipient: killed in between.
    smtp.stop();
    SmtpServerOptions delayed;
    delayed.rcptDelaySeconds = 30;
    SmtpTestServer slow(delayed, smtp.port());
    ASSERT_EQ(slow.start(), QString());
    env.insert("VESK_PAUSE_MS", "0");
    vesk.setProcessEnvironment(env);
    vesk.start(QStringLiteral(TPLUS_BIN_DIR "/vesk"), {});
    ASSERT_TRUE(vesk.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return outboxFiles(dir).size() == 1; }, 30000, 10));
    QThread::msleep(500);
    ::kill(static_cast<pid_t>(vesk.processId()), SIGKILL);
    ASSERT_TRUE(vesk.waitForFinished(10000));
    slow.stop();
    EXPECT_TRUE(slow.messages().isEmpty());

    SmtpTestServer server(SmtpServerOptions(), smtp.port());
    ASSERT_EQ(server.start(), QString());
    // The killed run's claim on the mail holds twice the time-out.
    QThread::sleep(11);
    const VeskRun after = runVesk(dir, {{"VESK_PAUSE_MS", "0"}});
    EXPECT_EQ(after.exitCode, 0) << after.standardError.toStdString();
    EXPECT_EQ(outboxFiles(dir), QStringList{"leak-alert-1.txt"});
    EXPECT_EQ(server.messages().size(), 1) << after.standardError.toStdString();
    EXPECT_EQ(alertRows(dir), 1);
}

// Two analyzers, each in a program directory of its own, on one database:
// each has a leak report of the same logger; one alert, one SMS, one mail.
TEST(LeakAlertsOnOneServer, TwoAnalyzersRaiseOneAlert) {
    SmtpTestServer smtp;
    ASSERT_EQ(smtp.start(), QString());
    ProgramDir first(Engine::Postgresql);
    ProgramDir second(false);
    QFile::copy(first.file("databases.ini"), second.file("databases.ini"));
    for (const ProgramDir* dir : {&first, &second}) {
        dir->writeLines("vesk.ini", {"", "0", "", ""});
        writeAlertSettings(*dir, smtp.port());
    }
    writeMessage(first, "46000,1.vesk", leakReport(true, 5));
    writeMessage(second, "46000,7.vesk", leakReport(true, 6));

    QProcess a, b;
    for (auto [process, dir] : {std::pair{&a, &first}, std::pair{&b, &second}}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TPLUS_HOME", dir->path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VESK_PASS_DELAY_MS", "0");
        env.insert("VESK_PAUSE_MS", "0");
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(TPLUS_BIN_DIR "/vesk"), {});
    }
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    auto c = first.open();
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt(), 2);
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM leak_alerts").toInt(), 1);
    EXPECT_EQ(outboxFiles(first).size() + outboxFiles(second).size(), 1);
    EXPECT_EQ(smtp.messages().size(), 1);
}

} // namespace
} // namespace tplus::test
