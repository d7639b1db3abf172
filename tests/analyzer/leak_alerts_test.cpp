// Leak alerts: raised with the reading that turns a logger into a leak, and
// sent after the commit exactly once, whatever step a run stops at, however
// many analyzers share the database.
#include "alert_dispatch.h"
#include "alert_text.h"
#include "analysis_step.h"
#include "analyzer_fixture.h"
#include "ansi_text_file.h"
#include "expected_problems.h"
#include "gsm_alphabet.h"
#include "leak_alerts.h"
#include "mock_clock.h"
#include "vesk_program.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tplus::test {
namespace {

using analyzer::AlertDispatch;
using Step = AlertDispatch::Step;

constexpr const char* kOnCall = "+34600111222";

// A report of serial 0x3E41C9 (4080073) with one record.
QString report(bool leak, int dayOfMonth, int level = 0x64) {
    RecordFields r;
    r.status = leak ? QStringLiteral("20") : QStringLiteral("00");
    r.day = QStringLiteral("%1").arg(dayOfMonth, 2, 16, QLatin1Char('0')).toUpper();
    r.level = QStringLiteral("%1").arg(level, 2, 16, QLatin1Char('0')).toUpper();
    return reportText("0012", "01", {r});
}

// The mails a dispatch gave the server; a failing one refuses them.
class RecordingMailer : public analyzer::AlertMailer {
public:
    void send(const analyzer::AlertMail& mail) override {
        if (!failure.isEmpty())
            throw analyzer::AlertMailError(failure);
        sent.append(mail);
    }
    QString failure;
    QList<analyzer::AlertMail> sent;
};

// Stops a run at one step, as a kill there would.
struct Stopped {};

class LeakAlerts : public AnalyzerOnBothEngines {
protected:
    void SetUp() override {
        AnalyzerOnBothEngines::SetUp();
        settings.sms = {kOnCall, "600333444"};
        settings.mail = {"crew@example.org"};
        settings.smtpHost = "127.0.0.1";
    }
    void store(const QString& text, bool alerts = true) {
        analyzer::AnalysisStep step(*db);
        step.setPhoneNumber("34600000012");
        if (alerts)
            step.setAlertRecipients(settings.recipients());
        step.analyse(text);
    }
    int alerts() { return static_cast<int>(count("SELECT COUNT(*) FROM leak_alerts")); }
    QString outbox(const QString& machine = "a") const { return dir.file("outbox-" + machine); }
    analyzer::DispatchSummary dispatch(const QString& machine = "a",
                                       std::function<void(Step, qint64)> hook = {}) {
        AlertDispatch d(*db, settings, &mailer, outbox(machine));
        d.setStepHook(std::move(hook));
        return d.run();
    }
    // Every file an outbox holds, hidden ones too.
    QStringList files(const QString& machine = "a") const {
        return QDir(outbox(machine)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    analyzer::AlertSettings settings;
    RecordingMailer mailer;
    MockClock clock{QDateTime(QDate(2008, 3, 7), QTime(12, 0))};
};

TEST_P(LeakAlerts, OnlyAReadingThatMakesTheLoggerALeakRaisesOne) {
    struct Reading {
        bool leak;
        int day;
    };
    struct Case {
        const char* name;
        std::vector<Reading> readings;
        int alerts;
    };
    const Case cases[] = {
        {"a new logger in leak", {{true, 5}}, 1},
        {"a new logger without a leak", {{false, 5}}, 0},
        {"staying in leak", {{true, 5}, {true, 6}, {true, 7}}, 1},
        {"leaving and entering again", {{true, 5}, {false, 6}, {true, 7}}, 2},
        {"a leak of the same day as the stored reading", {{false, 5}, {true, 5}}, 1},
        {"an older leak reading that does not become the latest", {{false, 6}, {true, 5}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db->exec("DELETE FROM Tarvolin"));
        ASSERT_TRUE(db->exec("DELETE FROM Recepcion_Tplus"));
        ASSERT_TRUE(db->exec("DELETE FROM leak_alerts"));
        for (const Reading& r : c.readings)
            store(report(r.leak, r.day));
        EXPECT_EQ(alerts(), c.alerts);
    }
}

TEST_P(LeakAlerts, TheRowSaysWhatTheTextNeedsAndNoSettingsRaiseNone) {
    store(report(false, 4), false);
    ASSERT_TRUE(db->exec("UPDATE Tarvolin SET referencia_gis = 'Calle Peña 4', coordx = "
                         "'-3.70379', coordy = '40.41678'"));
    store(report(true, 5, 0x2A), false);
    EXPECT_EQ(alerts(), 0) << "no recipients, no alert";
    store(report(false, 6));
    store(report(true, 7, 0x2A));
    const QList<db::LeakAlert> raised = db::alertsToQueue(*db);
    ASSERT_EQ(raised.size(), 1);
    const db::LeakAlert& a = raised.first();
    EXPECT_EQ(a.serial, 0x3E41C9);
    EXPECT_EQ(a.reference, "Calle Peña 4");
    EXPECT_EQ(a.level, 0x2A);
    EXPECT_EQ(a.spread, 0x14);
    EXPECT_EQ(a.day, 39514); // 7 March 2008
    EXPECT_EQ(a.sms, QStringList({kOnCall, "600333444"}));
    EXPECT_EQ(a.mail, QStringList{"crew@example.org"});
    EXPECT_EQ(a.raisedAt, Clock::currentDateTime());
    EXPECT_EQ(QString::fromLatin1(analyzer::alertSmsText(a)),
              "LEAK Calle Peña 4 serial 4080073 level 42 spread 20 day 07/03/2008 at "
              "40.41678,-3.70379");
}

TEST_P(LeakAlerts, ARunStoppedAtAnyStepLeavesOneOutboxFileOnceStartedAgain) {
    const Step steps[] = {Step::PendingWritten, Step::SmsClaimed, Step::OutboxFileNamed};
    for (const Step stop : steps) {
        SCOPED_TRACE(static_cast<int>(stop));
        ASSERT_TRUE(db->exec("DELETE FROM leak_alerts"));
        ASSERT_TRUE(db->exec("DELETE FROM Tarvolin"));
        QDir(outbox()).removeRecursively();
        settings.mail.clear();
        store(report(true, 5));
        EXPECT_THROW(dispatch("a",
                              [&](Step s, qint64) {
                                  if (s == stop)
                                      throw Stopped{};
                              }),
                     Stopped);
        // Started again, twice: the second run finds nothing left to do.
        dispatch();
        dispatch();
        const QString name =
            analyzer::alertOutboxFileName(db->scalar("SELECT id FROM leak_alerts").toLongLong());
        EXPECT_EQ(files(), QStringList{name});
        const QList<QByteArray> lines = readRawLines(QDir(outbox()).filePath(name));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].startsWith(QByteArray(kOnCall) + ";LEAK 4080073 serial 4080073"));
        EXPECT_TRUE(lines[1].startsWith("600333444;LEAK"));
        EXPECT_TRUE(toGsmText(lines[0].mid(lines[0].indexOf(';') + 1)).ok());
        EXPECT_EQ(db::alertCounts(*db).waiting, 0);
        // The gateway sends and deletes it: a later run does not put it back.
        QFile::remove(QDir(outbox()).filePath(name));
        dispatch();
        EXPECT_TRUE(files().isEmpty());
    }
}

TEST_P(LeakAlerts, TwoAnalyzersOnOneDatabaseQueueItOnce) {
    settings.mail.clear();
    store(report(true, 5));
    // Machine a has written its file and is about to claim when b runs whole.
    EXPECT_THROW(dispatch("a",
                          [&](Step s, qint64) {
                              if (s == Step::PendingWritten) {
                                  EXPECT_EQ(dispatch("b").queued, 1);
                                  throw Stopped{};
                              }
                          }),
                 Stopped);
    EXPECT_EQ(dispatch("a").queued, 0);
    EXPECT_TRUE(files("a").isEmpty()) << files("a").join(' ').toStdString();
    EXPECT_EQ(files("b").size(), 1);
}

TEST_P(LeakAlerts, QuietHoursHoldEveryAlertUntilTheirEnd) {
    settings.quietFrom = QTime(22, 0);
    settings.quietUntil = QTime(7, 0);
    clock.set(QDateTime(QDate(2008, 3, 7), QTime(23, 30)));
    store(report(true, 7));
    EXPECT_TRUE(dispatch().held);
    clock.set(QDateTime(QDate(2008, 3, 8), QTime(6, 59)));
    EXPECT_TRUE(dispatch().held);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(mailer.sent.isEmpty());
    clock.set(QDateTime(QDate(2008, 3, 8), QTime(7, 0)));
    const analyzer::DispatchSummary after = dispatch();
    EXPECT_FALSE(after.held);
    EXPECT_EQ(after.queued, 1);
    EXPECT_EQ(mailer.sent.size(), 1);
}

TEST_P(LeakAlerts, AMailThatFailsIsKeptAndToldOnce) {
    ExpectedProblems problems;
    store(report(true, 5));
    mailer.failure = "SMTP server 127.0.0.1:587: server unreachable";
    dispatch();
    dispatch();
    EXPECT_EQ(problems.texts().size(), 1) << problems.texts().join('\n').toStdString();
    EXPECT_TRUE(problems.texts().value(0).contains("kept for the next pass"));
    EXPECT_EQ(files().size(), 1) << "the SMS does not wait for the mail";
    mailer.failure.clear();
    EXPECT_EQ(dispatch().mailed, 1);
    EXPECT_EQ(dispatch().mailed, 0);
    ASSERT_EQ(mailer.sent.size(), 1);
    EXPECT_EQ(mailer.sent[0].to, QStringList{"crew@example.org"});
    EXPECT_TRUE(mailer.sent[0].subject.contains("4080073"));
}

TEST_P(LeakAlerts, AMailClaimOfAStoppedRunIsTakenOverOnceItExpires) {
    store(report(true, 5));
    EXPECT_THROW(dispatch("a",
                          [](Step s, qint64) {
                              if (s == Step::MailClaimed)
                                  throw Stopped{};
                          }),
                 Stopped);
    dispatch("b");
    EXPECT_TRUE(mailer.sent.isEmpty()) << "the claim still holds";
    clock.advanceMSecs(qint64(2 * settings.timeoutSeconds + 1) * 1000);
    dispatch("b");
    dispatch("a");
    EXPECT_EQ(mailer.sent.size(), 1);
}

TEST_P(LeakAlerts, TheDigestGoesOnceADayWithTheLoggersInLeak) {
    settings.digest = QTime(8, 0);
    store(report(true, 5));
    ASSERT_TRUE(db->exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, estado, "
                         "nivel, dispersion, fecha) VALUES (9, 'Old leak', '0', '0', 1, 3, 4, "
                         "39000)"));
    clock.set(QDateTime(QDate(2008, 3, 8), QTime(7, 59)));
    dispatch();
    const int alertMails = static_cast<int>(mailer.sent.size());
    EXPECT_FALSE(dispatch().digestSent) << "before its time";
    clock.set(QDateTime(QDate(2008, 3, 8), QTime(8, 1)));
    EXPECT_TRUE(dispatch().digestSent);
    EXPECT_FALSE(dispatch().digestSent);
    ASSERT_EQ(mailer.sent.size(), alertMails + 1);
    const QString body = mailer.sent.last().body;
    EXPECT_TRUE(body.contains("2 loggers in leak")) << body.toStdString();
    EXPECT_TRUE(body.contains("NEW 4080073")) << body.toStdString();
    EXPECT_TRUE(body.contains("    Old leak (serial 9)")) << body.toStdString();
    clock.set(QDateTime(QDate(2008, 3, 9), QTime(9, 0)));
    EXPECT_TRUE(dispatch().digestSent);
    EXPECT_TRUE(mailer.sent.last().body.contains("    4080073")) << "no longer new";
}

// The analyzer's window analyses a text by hand: a leak there alerts as well,
// and goes out at the run's pass.
TEST_P(LeakAlerts, ALeakAnalysedByHandAlertsAtThePass) {
    dir.writeLines("alerts.ini", {QStringLiteral("sms = ") + kOnCall});
    analyzer::VeskProgram program;
    program.setPhoneNumber("34600000012");
    program.setCodeField(report(true, 5));
    program.analyseCodeField();
    EXPECT_EQ(alerts(), 1);
    program.runPass();
    EXPECT_EQ(QDir(dir.file("outbox")).entryList(QDir::Files),
              QStringList{analyzer::alertOutboxFileName(
                  db->scalar("SELECT id FROM leak_alerts").toLongLong())});
}

INSTANTIATE_TEST_SUITE_P(, LeakAlerts, ::testing::ValuesIn(kBothEngines), engineParamName);

TEST(AlertSmsText, FitsOneSmsWhateverTheReference) {
    struct Case {
        const char* name;
        QString reference;
    };
    const Case cases[] = {
        {"short", "R1"},
        {"long", QString(300, QLatin1Char('x'))},
        {"outside the GSM alphabet", QString::fromUtf8("Ω水道 ~ ` ") + QString(150, 'y')},
        {"empty", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::LeakAlert a;
        a.reference = c.reference;
        a.serial = 16777215;
        a.level = 255;
        a.spread = 255;
        a.day = 39514;
        a.coordx = "-179.1234567";
        a.coordy = "-89.1234567";
        const QByteArray text = analyzer::alertSmsText(a);
        const GsmText gsm = toGsmText(text);
        EXPECT_TRUE(gsm.ok()) << gsm.error.toStdString();
        EXPECT_LE(gsm.septets.size(), kSmsSeptets);
        EXPECT_TRUE(text.endsWith("day 07/03/2008 at -89.1234567,-179.1234567"))
            << text.toStdString();
        EXPECT_FALSE(text.contains('\n'));
    }
}

TEST(AlertSettingsFile, ReadsEveryKeyAndRefusesWhatItCannotUse) {
    ProgramDir dir(false);
    dir.writeLines("alerts.ini",
                   {"# crew on call", "sms = +34600111222, 600333444, 12ab",
                    "mail = a@example.org, not an address", "smtp = mail.example.org:2525",
                    "user = crew", "password = s3cret", "quiet = 22:00-07:30", "digest = 8:05",
                    "tls = maybe", "colour = red"});
    QFile::setPermissions(dir.file("alerts.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const analyzer::AlertSettings s = analyzer::loadAlertSettings(dir.file("alerts.ini"));
    EXPECT_EQ(s.sms, QStringList({"+34600111222", "600333444"}));
    EXPECT_EQ(s.mail, QStringList{"a@example.org"});
    EXPECT_EQ(s.smtpHost, "mail.example.org");
    EXPECT_EQ(s.smtpPort, 2525);
    EXPECT_EQ(s.password, "s3cret");
    EXPECT_EQ(s.quietFrom, QTime(22, 0));
    EXPECT_EQ(s.quietUntil, QTime(7, 30));
    EXPECT_EQ(s.digest, QTime(8, 5));
    EXPECT_TRUE(s.tls);
    ASSERT_EQ(s.problems.size(), 4) << s.problems.join('\n').toStdString();
    EXPECT_TRUE(s.problems[0].contains("line 2: 12ab is not a phone number"));
    EXPECT_TRUE(s.problems[1].contains("line 3: not an address is not an e-mail address"));
    EXPECT_TRUE(s.problems[2].contains("line 9: expected yes or no"));
    EXPECT_TRUE(s.problems[3].contains("line 10: unknown setting"));
    struct Hour {
        QTime time;
        bool quiet;
    };
    for (const Hour& h : {Hour{QTime(21, 59), false}, Hour{QTime(22, 0), true},
                          Hour{QTime(3, 0), true}, Hour{QTime(7, 30), false}})
        EXPECT_EQ(s.inQuietHours(h.time), h.quiet) << h.time.toString().toStdString();

    // Readable by others: the password is not taken, and not shown either.
    QFile::setPermissions(dir.file("alerts.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadOther);
    const analyzer::AlertSettings open = analyzer::loadAlertSettings(dir.file("alerts.ini"));
    EXPECT_TRUE(open.password.isEmpty());
    EXPECT_FALSE(open.problems.join('\n').contains("s3cret"));
    EXPECT_TRUE(open.problems.join('\n').contains("other users can read the file"));

    EXPECT_FALSE(analyzer::loadAlertSettings(dir.file("none.ini")).enabled());
    dir.writeLines("mail-only.ini", {"mail = a@example.org"});
    EXPECT_FALSE(analyzer::loadAlertSettings(dir.file("mail-only.ini")).enabled())
        << "mail without an smtp server sends nothing";
}

} // namespace
} // namespace tplus::test
