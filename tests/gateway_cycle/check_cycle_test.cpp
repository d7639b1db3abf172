#include "case_name.h"
#include "check_cycle.h"
#include "cycle_timer.h"
#include "error_hub.h"
#include "fake_serial_port.h"
#include "io_error.h"
#include "mock_clock.h"
#include "modem_ini.h"
#include "pause.h"
#include "program_dir_fixture.h"
#include "program_start.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tplus;
using namespace tplus::gateway;

namespace {

using tplus::test::PrintTo;

const QByteArray kListing =
    "at+cmgl=\"all\"\r\r\n"
    "+CMGL: 2,\"REC UNREAD\",\"+34600111222\",,\"08/05/07,08:40:12+08\"\r\nvesk 0001\r\n"
    "+CMGL: 5,\"REC READ\",\"+34600111222\",,\"08/05/07,08:41:12+08\"\r\nold text\r\n\r\nOK\r\n";

struct RecordingMail : MailStep {
    QStringList* events;
    QStringList lines;
    explicit RecordingMail(QStringList* e) : events(e) {}
    void readMail(const Mailbox& mailbox, QStringList& listing) override {
        *events << "readMail " + mailbox.host;
        listing << lines;
    }
    void finishMail(bool sorted) override {
        *events << QStringLiteral("finishMail %1").arg(sorted);
        if (!finishError.isEmpty())
            throw std::runtime_error(finishError.toStdString());
    }
    QString finishError;
};

struct RecordingOutbox : OutboxStep {
    QStringList* events;
    explicit RecordingOutbox(QStringList* e) : events(e) {}
    void refreshOutbox() override { *events << "refreshOutbox"; }
    void sendOutbox() override { *events << "sendOutbox"; }
};

// Every step of a cycle with the timers shortened, against a fake port whose
// events and the steps' calls land in one list.
class GatewayCheckCycle : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(m_dir.path()).mkpath("histo");
        setPauseFunction([this](int ms) { m_events << QStringLiteral("pause %1").arg(ms); });
        setProgramStarter([this](const ProgramStartRequest& request) {
            m_events << "start " + request.name;
            return true;
        });
        setErrorHandler([this](const QString& text) { m_errors << text; });
        m_cycle = std::make_unique<CheckCycle>(test::fakeFactory(m_line), timings());
        m_cycle->setMailStep(&m_mail);
        m_cycle->setOutboxStep(&m_outbox);
        GatewaySettings settings;
        settings.serial.portName = "/dev/fake";
        settings.mailbox.host = "mail.example";
        m_cycle->applySettings(settings);
        test::cycleTimer(*m_cycle, "Timer2").stop(); // ticks come from the test
        QObject::connect(m_cycle.get(), &CheckCycle::cycleFinished, [this] { ++m_finished; });
        // The fake modem answers each cycle's listing command with two entries.
        QObject::connect(m_cycle.get(), &CheckCycle::cycleStarted, [this] { m_answered = false; });
        QObject::connect(m_cycle.get(), &CheckCycle::transmitted, [this] {
            QTimer::singleShot(0, [this] {
                if (!m_line->writes.isEmpty() && m_line->writes.last() == "at+cmgl=\"all\"\r\n" &&
                    !m_answered) {
                    m_answered = true;
                    m_line->receive(m_listingAnswer);
                }
            });
        });
    }
    void TearDown() override {
        setPauseFunction({});
        setProgramStarter({});
        setErrorHandler({});
    }
    static CheckCycle::Timings timings() {
        CheckCycle::Timings t;
        t.listingDelay = 20;
        t.commandPace = 5;
        t.collectWait = 60;
        t.processDelay = 250;
        t.deletePace = 5;
        t.deletionEndDelay = 10;
        return t;
    }
    static bool runUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        return test::waitUntil(done, timeoutMs, 1);
    }
    QStringList portEvents() const { return m_line->events; }
    QStringList vesk() const { return QDir(m_dir.path()).entryList({"*.vesk"}, QDir::Files); }

    test::ProgramDir m_dir{false};
    std::shared_ptr<test::FakeLine> m_line = std::make_shared<test::FakeLine>();
    QStringList m_events;
    QStringList m_errors;
    RecordingMail m_mail{&m_events};
    RecordingOutbox m_outbox{&m_events};
    std::unique_ptr<CheckCycle> m_cycle;
    int m_finished = 0;
    bool m_answered = false;
    QByteArray m_listingAnswer = QByteArray("\0", 1) + kListing;
};

TEST_F(GatewayCheckCycle, RunsTheCommandsThenMailSortingDeletionAndOutbox) {
    test::MockClock clock(QDateTime({2026, 5, 7}, {23, 59, 1}));
    GatewaySettings settings = m_cycle->settings();
    settings.deleteAfterProcessing = true;
    m_cycle->applySettings(settings);
    m_mail.lines << "+CMGL: 1,\"REC UNREAD\",\"+34999\",,\"08/05/07,08:40:12+08\""
                 << "vesk mail";

    m_cycle->forceCheck();
    ASSERT_TRUE(runUntil([&] { return m_finished == 1; })) << m_events.join("|").toStdString();

    EXPECT_EQ(portEvents(),
              (QStringList{"open", "write \x1B", "write ate1", "write at+cpms=MT,MT,MT",
                           "write at+cnmi=2,1,0,0,1", "write at+cmgf=1", "write at+cscs=\"GSM\"",
                           "write at+csmp=17,169,0,240", "write at+cmgf=1", "write at+cmgl=\"all\"",
                           "close", "open", "write at+cmgd=2", "write at+cmgd=5", "close"}))
        << "only the positions the modem listed are deleted, not the mail's 1";
    // ESC first, for a modem still waiting for a message text; then lines.
    ASSERT_FALSE(m_line->writes.isEmpty());
    EXPECT_EQ(m_line->writes.first(), "\x1B");
    for (const QByteArray& write : m_line->writes.mid(1))
        EXPECT_TRUE(write.endsWith("\r\n"));
    EXPECT_EQ(m_events, (QStringList{"readMail mail.example", "pause 1000", "pause 1000",
                                     "start corvath.exe", "pause 5000", "start vesk.exe",
                                     "finishMail 1", "refreshOutbox", "sendOutbox"}));
    EXPECT_EQ(vesk().size(), 2) << "one from the modem, one from the mail";
    EXPECT_FALSE(m_cycle->listing().text().contains('\0'));
    EXPECT_TRUE(m_cycle->listing().text().startsWith("07/05/2026\r\n23:59:01\r\n"));
    EXPECT_TRUE(m_cycle->listing().text().contains("vesk mail\r\n"));
    EXPECT_EQ(m_cycle->nextCheckCaption(), "08/05/2026 00:04:01");
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("|").toStdString();
}

struct CaptionCase {
    QDateTime now;
    QString interval; // modem.ini line 12
    QList<QByteArray> listing;
    QString nextCheck;
};

void PrintTo(const CaptionCase& c, std::ostream* os) {
    *os << c.now.toString(Qt::ISODate).toStdString() << ", every " << c.interval.toStdString()
        << " ms";
}

class GatewayCycleCaptions : public GatewayCheckCycle,
                             public ::testing::WithParamInterface<CaptionCase> {};

// Under a set clock: the listing opens with the date and the time, and the
// next-check caption is now plus the check interval, across midnight too.
TEST_P(GatewayCycleCaptions, ListingAndNextCheckCaptionsAreTheClocksTexts) {
    const CaptionCase c = GetParam();
    test::MockClock clock(c.now);
    m_dir.writeLines("modem.ini", test::modemIniLines("/dev/fake", c.interval));
    m_cycle->loadSettings();
    EXPECT_EQ(m_cycle->nextCheckCaption(), c.nextCheck);
    m_cycle->startListing();
    test::cycleTimer(*m_cycle, "Timer1").stop();
    EXPECT_EQ(m_cycle->listing().lines(), c.listing);
}

INSTANTIATE_TEST_SUITE_P(Clock, GatewayCycleCaptions,
                         ::testing::Values(CaptionCase{QDateTime({2026, 3, 7}, {8, 40, 12}),
                                                       "300000",
                                                       {"07/03/2026", "08:40:12"},
                                                       "07/03/2026 08:45:12"},
                                           CaptionCase{QDateTime({2026, 12, 31}, {23, 58, 30}),
                                                       "120000",
                                                       {"31/12/2026", "23:58:30"},
                                                       "01/01/2027 00:00:30"},
                                           CaptionCase{QDateTime({2028, 2, 29}, {0, 0, 0}),
                                                       "0",
                                                       {"29/02/2028", "00:00:00"},
                                                       "29/02/2028 00:00:00"}));

TEST_F(GatewayCheckCycle, TickDuringACycleStartsNoSecondOne) {
    m_cycle->forceCheck();
    ASSERT_TRUE(runUntil([&] { return m_line->writes.size() >= 3; }));
    m_cycle->forceCheck();
    m_cycle->Timer2Timer();
    ASSERT_TRUE(runUntil([&] { return m_finished == 1; }));
    EXPECT_EQ(portEvents().count("open"), 1);
    EXPECT_EQ(m_events.count("readMail mail.example"), 1);
    m_cycle->forceCheck(); // once idle, a tick runs again
    EXPECT_TRUE(runUntil([&] { return m_finished == 2; }));
}

TEST_F(GatewayCheckCycle, SortingThatStopsEndsTheCycleWithoutDeletionOrOutbox) {
    QDir(m_dir.file("histo")).removeRecursively();
    GatewaySettings settings = m_cycle->settings();
    settings.deleteAfterProcessing = true;
    m_cycle->applySettings(settings);
    m_cycle->forceCheck();
    ASSERT_TRUE(runUntil([&] { return m_finished == 1; }));
    EXPECT_EQ(portEvents().count("open"), 1) << "no deletion pass";
    EXPECT_FALSE(portEvents().join("|").contains("cmgd"));
    EXPECT_EQ(m_events.filter("Outbox").size(), 0);
    // No history file could be written: every entry is kept for the next
    // pass, so the mail counts as sorted and is not sorted a second time.
    EXPECT_TRUE(m_events.contains("finishMail 1"));
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].startsWith("Cannot create file")) << m_errors[0].toStdString();
    EXPECT_EQ(m_cycle->nextCheckCaption(), " ");
    EXPECT_FALSE(m_cycle->isRunning());
}

TEST_F(GatewayCheckCycle, MailStepThatFailsAfterSortingIsReportedAndTheCycleGoesOn) {
    GatewaySettings settings = m_cycle->settings();
    settings.deleteAfterProcessing = true;
    m_cycle->applySettings(settings);
    m_mail.lines << "+CMGL: 1,\"REC UNREAD\",\"+34999\",,\"08/05/07,08:40:12+08\""
                 << "vesk mail";
    m_mail.finishError = "mailbox went away";
    test::MockClock clock(QDateTime({2026, 1, 2}, {3, 4, 5}));
    // The handlers one after the other, without the timers.
    m_cycle->forceCheck();
    test::cycleTimer(*m_cycle, "Timer3").stop();
    m_cycle->Timer3Timer();
    test::cycleTimer(*m_cycle, "Timer1").stop();
    test::cycleTimer(*m_cycle, "Timer4").stop();
    EXPECT_NO_THROW(m_cycle->Timer4Timer());
    EXPECT_EQ(m_errors, QStringList{"mailbox went away"});
    EXPECT_EQ(vesk().size(), 1);
    EXPECT_EQ(m_cycle->nextCheckCaption(), "02/01/2026 03:09:05");
    ASSERT_TRUE(runUntil([&] { return m_finished == 1; }));
    EXPECT_EQ(m_events.mid(m_events.size() - 2), (QStringList{"refreshOutbox", "sendOutbox"}));
    EXPECT_FALSE(m_cycle->isRunning()) << "the next tick starts a cycle";
}

TEST_F(GatewayCheckCycle, Com0ReadsMailSortsAndSendsWithoutTouchingThePort) {
    GatewaySettings settings = m_cycle->settings();
    settings.serial.portName = "COM0";
    settings.deleteAfterProcessing = true;
    m_cycle->applySettings(settings);
    m_mail.lines << "+CMGL: 1,\"REC UNREAD\",\"+34999\",,\"08/05/07,08:40:12+08\""
                 << "vesk mail";
    m_cycle->forceCheck();
    ASSERT_TRUE(runUntil([&] { return m_finished == 1; }));
    EXPECT_TRUE(portEvents().isEmpty()) << portEvents().join("|").toStdString();
    EXPECT_EQ(m_events.first(), "readMail mail.example");
    EXPECT_EQ(m_events.mid(m_events.size() - 3),
              (QStringList{"finishMail 1", "refreshOutbox", "sendOutbox"}));
    EXPECT_EQ(vesk().size(), 1);
}

TEST_F(GatewayCheckCycle, PortThatCannotBeOpenedEndsTheCycleAfterItsFirstStep) {
    m_line->openFails = true;
    m_cycle->forceCheck();
    EXPECT_FALSE(m_cycle->portReady());
    EXPECT_FALSE(m_cycle->isRunning());
    EXPECT_FALSE(test::cycleTimer(*m_cycle, "Timer3").isActive());
    QCoreApplication::processEvents();
    m_cycle->forceCheck(); // the next tick tries again
    EXPECT_EQ(portEvents(), (QStringList{"open failed", "open failed"}));
    EXPECT_TRUE(m_events.isEmpty()) << "no mail, no sorting, no outbox";
    EXPECT_TRUE(m_errors.isEmpty()) << "a failed toggle is silent";

    m_line->openFails = false;
    m_cycle->forceCheck();
    EXPECT_TRUE(m_cycle->portReady());
    EXPECT_TRUE(runUntil([&] { return m_finished == 1; }));
}

TEST_F(GatewayCheckCycle, ConectarOnCom0ClearsReadinessUntilTheNextLoad) {
    m_dir.writeLines("modem.ini", test::modemIniLines("COM0", "0"));
    m_cycle->loadSettings();
    m_line->openFails = true; // there is no device behind COM0
    m_cycle->togglePort();
    EXPECT_FALSE(m_cycle->portReady());
    m_cycle->forceCheck();
    EXPECT_FALSE(m_cycle->isRunning()) << "the cycle ends after its first step";
    m_cycle->loadSettings();
    m_cycle->forceCheck();
    EXPECT_TRUE(m_cycle->isRunning());
    EXPECT_TRUE(runUntil([&] { return m_finished == 1; }));
}

TEST_F(GatewayCheckCycle, WriteToAClosedPortIsReportedAndTheCycleGoesOn) {
    EXPECT_THROW(m_cycle->sendCommand("at"), OperationError);
    // The operator left the port open: the tick closes it, every command fails.
    m_cycle->togglePort();
    m_cycle->forceCheck();
    ASSERT_TRUE(runUntil([&] { return m_finished == 1; }));
    EXPECT_EQ(m_errors.size(), 8);
    EXPECT_EQ(m_errors.first(), "fake port is not open");
}

TEST_F(GatewayCheckCycle, ConectarWhileTheCycleHoldsTheLineIsRefusedAndTheCycleGoesOn) {
    m_cycle->forceCheck();
    ASSERT_TRUE(m_cycle->isRunning());
    m_cycle->togglePort();
    EXPECT_THROW(m_cycle->sendCommand("at"), OperationError);
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_EQ(m_errors[0], "The modem line /dev/fake is in use by the check cycle; the "
                           "operator's terminal cannot have it now");
    EXPECT_TRUE(m_cycle->line().isOpen()) << "the cycle's port stays open";
    EXPECT_TRUE(m_cycle->portReady());
    ASSERT_TRUE(runUntil([&] { return m_finished == 1; }));
    EXPECT_EQ(m_line->writes.size(), 9) << "ESC and every command of the cycle went";
    EXPECT_EQ(m_errors.size(), 1);
    // Once the cycle is over the terminal has the line.
    m_cycle->togglePort();
    EXPECT_EQ(m_cycle->line().holder(), ModemLine::Holder::Operator);
    EXPECT_TRUE(m_cycle->line().isOpen());
}

struct ListingEndCase {
    const char* name;
    QByteArray late; // what the modem sends while the close waits
    bool endsTheWait;
    int listingEndMs;
};

class GatewayListingEnd : public GatewayCheckCycle,
                          public ::testing::WithParamInterface<ListingEndCase> {};

// A listing still coming in when its time is up keeps the port open until
// the modem's final result, or until the bounded extra wait is over.
TEST_P(GatewayListingEnd, CloseWaitsForTheFinalResultBounded) {
    const ListingEndCase c = GetParam();
    GatewaySettings settings = m_cycle->settings();
    settings.deleteAfterProcessing = true;
    settings.waits.listingEndMs = c.listingEndMs;
    m_cycle->applySettings(settings);
    m_listingAnswer = "at+cmgl=\"all\"\r\r\n"
                      "+CMGL: 2,\"REC UNREAD\",\"+34600111222\",,\"08/05/07,08:40:12+08\"\r\n"
                      "vesk 0001\r\n";
    m_cycle->forceCheck();
    QTimer& wait = test::cycleTimer(*m_cycle, "listingEndWait");
    ASSERT_TRUE(runUntil([&] { return wait.isActive(); }));
    EXPECT_EQ(portEvents().count("close"), 0) << "the port stays open for the rest";
    if (!c.late.isEmpty())
        m_line->receive(c.late);
    EXPECT_EQ(wait.isActive(), !c.endsTheWait);
    ASSERT_TRUE(runUntil([&] { return m_finished == 1; }));
    EXPECT_EQ(portEvents().mid(10, 2), (QStringList{"close", "open"}))
        << portEvents().join("|").toStdString();
    if (c.endsTheWait && c.late.startsWith("+CMGL: 7,")) {
        EXPECT_TRUE(portEvents().contains("write at+cmgd=7")) << "the late entry is sorted too";
    }
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("|").toStdString();
}

const QByteArray kLateEntry =
    "+CMGL: 7,\"REC UNREAD\",\"+34600111333\",,\"08/05/07,08:41:00+08\"\r\n";

INSTANTIATE_TEST_SUITE_P(
    Waits, GatewayListingEnd,
    ::testing::Values(
        ListingEndCase{"OkEndsTheWait", kLateEntry + "vesk late\r\n\r\nOK\r\n", true, 60000},
        ListingEndCase{"ErrorEndsTheWait", "\r\n+CMS ERROR: 500\r\n", true, 60000},
        ListingEndCase{"TextReadingOkIsNoFinalResult", kLateEntry + "OK\r\n", false, 300},
        ListingEndCase{"UnendedOkIsNoFinalResult", "\r\nOK", false, 300},
        ListingEndCase{"WaitIsBounded", {}, false, 200}),
    [](const ::testing::TestParamInfo<ListingEndCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
