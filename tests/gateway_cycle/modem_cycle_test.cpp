#include "case_name.h"
#include "mock_clock.h"
#include "modem_cycle_fixture.h"

#include <QFile>

#include <optional>

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::gateway;
using tools::ModemSimulator;

namespace {

using tplus::test::PrintTo;

const QByteArray kReport = "vesk0000123405 01234567 0012 0034 0";

class GatewayModemCycle : public test::ModemCycleFixture {};

TEST_F(GatewayModemCycle, ListsSortsAndDeletesExactlyTheListedPositions) {
    ASSERT_TRUE(m_sim.start({{1, "REC UNREAD", "+34600111222", "08/05/07,08:40:12+08", kReport},
                             {3, "REC READ", "+34600111333", "08/05/07,09:00:00+08", "vesk old"},
                             {4, "REC UNREAD", "+34600111444", "08/05/07,09:10:00+08", "hola"}}))
        << m_sim.errorString().toStdString();
    test::MockClock clock(QDateTime({2026, 4, 1}, {7, 6, 5}));
    // Position 3 was sorted by an earlier cycle: it is only deleted.
    m_dir.writeLines("sms_sorted.txt", {"3\t+34600111333\t08/05/07,09:00:00+08\tvesk old"});
    auto cycle = makeCycle(m_sim.devicePath(), true);
    // A message that arrives after the listing must survive the deletion pass.
    QObject::connect(cycle.get(), &CheckCycle::deletionProgress, [&](bool visible, int, int, int) {
        static bool delivered = false;
        if (visible && !delivered) {
            delivered = true;
            m_sim.control("deliver\t+34600999999\t08/05/07,10:00:00+08\tvesk late");
        }
    });
    cycle->forceCheck();
    ASSERT_TRUE(runUntil([&] { return m_finished == 1; }, 20000));

    const QList<QByteArray> commands = m_sim.logged("cmd");
    EXPECT_EQ(commands,
              (QList<QByteArray>{"ate1", "at+cpms=MT,MT,MT", "at+cnmi=2,1,0,0,1", "at+cmgf=1",
                                 "at+cscs=\"GSM\"", "at+csmp=17,169,0,240", "at+cmgf=1",
                                 "at+cmgl=\"all\"", "at+cmgd=1", "at+cmgd=3", "at+cmgd=4"}));
    // Pacing: the commands follow the sequencer, the deletions the deletion
    // timer, and the deletions only start once the listing was processed.
    QList<qint64> times;
    for (const auto& entry : m_sim.log())
        if (entry.kind == "cmd")
            times << entry.milliseconds;
    ASSERT_EQ(times.size(), 11);
    for (int i = 1; i < 8; ++i)
        EXPECT_GE(times[i] - times[i - 1], 70) << "command " << i;
    EXPECT_GE(times[8] - times[7], 1000) << "processing waits for its timer";
    for (int i = 9; i < 11; ++i)
        EXPECT_GE(times[i] - times[i - 1], 150) << "deletion " << i;

    const QList<QByteArray> lines = cycle->listing().lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "01/04/2026");
    EXPECT_EQ(lines[1], "07:06:05");
    EXPECT_TRUE(lines.contains("OK"));
    EXPECT_EQ(cycle->nextCheckCaption(), "01/04/2026 07:11:05");

    ASSERT_EQ(vesk().size(), 1);
    QFile file(m_dir.file(vesk().first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              "+CMGL: 1,\"REC UNREAD\",\"+34600111222\",,\"08/05/07,08:40:12+08\"\r\n" + kReport +
                  "\r\n");
    EXPECT_EQ(QDir(m_dir.file("histo")).entryList(QDir::Files).size(), 2) << "one per unread entry";
    EXPECT_EQ(m_started, (QStringList{"corvath.exe", "vesk.exe"}));

    const QList<ModemSimulator::StoreEntry> left = m_sim.store();
    ASSERT_EQ(left.size(), 1) << "the message stored after the listing stays";
    EXPECT_EQ(left[0].index, 2);
    EXPECT_EQ(left[0].text, "vesk late");
    EXPECT_FALSE(cycle->line().isOpen());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("|").toStdString();
}

TEST_F(GatewayModemCycle, DroppedLineStillEndsTheCycle) {
    ASSERT_TRUE(m_sim.start({{1, "REC UNREAD", "+34600111222", "08/05/07,08:40:12+08", kReport}},
                            {"--drop-after", "3"}))
        << m_sim.errorString().toStdString();
    auto cycle = makeCycle(m_sim.devicePath(), true);
    cycle->forceCheck();
    ASSERT_TRUE(runUntil([&] { return m_finished == 1; }, 20000));
    EXPECT_EQ(m_sim.logged("cmd").size(), 3);
    EXPECT_EQ(m_sim.logged("event"), QList<QByteArray>{"dropped"});
    EXPECT_FALSE(m_errors.isEmpty()) << "the failed writes reach the operator";
    for (const QString& error : m_errors)
        EXPECT_TRUE(error.contains(m_sim.devicePath())) << error.toStdString();
    EXPECT_TRUE(vesk().isEmpty());
    EXPECT_EQ(m_started, QStringList{"vesk.exe"});
    EXPECT_FALSE(cycle->line().isOpen());
}

// A gateway killed right after "at+cmgs" left the modem waiting for the
// text: the next cycle cancels it first, so its listing gets its final
// result and nothing is sent.
TEST_F(GatewayModemCycle, ModemLeftInTextEntryIsFreedBeforeTheListing) {
    ASSERT_TRUE(m_sim.start({{1, "REC UNREAD", "+34600111222", "08/05/07,08:40:12+08", kReport}}))
        << m_sim.errorString().toStdString();
    {
        auto killedSender = QtSerialPort::factory()(nullptr);
        SerialSettings serial;
        serial.portName = m_sim.devicePath();
        ASSERT_TRUE(killedSender->open(serial)) << killedSender->errorString().toStdString();
        ASSERT_TRUE(killedSender->write("at+cmgs=\"600000012\"\r\n"));
        ASSERT_TRUE(m_sim.waitFor(
            [](const QList<ModemSimulator::LogEntry>& log) {
                return !log.isEmpty() && log.last().text.startsWith("at+cmgs");
            },
            5000));
    }
    auto cycle = makeCycle(m_sim.devicePath(), true);
    std::optional<CheckCycle::CycleReport> report;
    QObject::connect(cycle.get(), &CheckCycle::cycleReported,
                     [&](const CheckCycle::CycleReport& r) { report = r; });
    cycle->forceCheck();
    ASSERT_TRUE(runUntil([&] { return m_finished == 1; }, 20000));

    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->modemAnswered) << cycle->listing().text().toStdString();
    EXPECT_EQ(vesk().size(), 1);
    EXPECT_TRUE(m_sim.store().isEmpty());
    const QList<QByteArray> bodies = m_sim.logged("body");
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_TRUE(bodies.first().endsWith("\x1B")) << bodies.first().toStdString();
    for (const QByteArray& event : m_sim.logged("event"))
        EXPECT_FALSE(event.startsWith("sent")) << event.toStdString();
    EXPECT_EQ(m_sim.logged("cmd").mid(1, 2), (QList<QByteArray>{"ate1", "at+cpms=MT,MT,MT"}));
}

TEST_F(GatewayModemCycle, ModemThatDoesNotAnswerGivesNoEntriesAndNothingIsDeleted) {
    ASSERT_TRUE(m_sim.start({{1, "REC UNREAD", "+34600111222", "08/05/07,08:40:12+08", kReport}},
                            {"--silent"}))
        << m_sim.errorString().toStdString();
    auto cycle = makeCycle(m_sim.devicePath(), true);
    // No final result ever comes: the close waits its bounded extra time.
    GatewaySettings settings = cycle->settings();
    settings.waits.listingEndMs = 300;
    cycle->applySettings(settings);
    cycle->forceCheck();
    ASSERT_TRUE(runUntil([&] { return m_finished == 1; }, 20000));
    const QList<QByteArray> commands = m_sim.logged("cmd");
    ASSERT_EQ(commands.size(), 8) << "the sequence, and no deletion";
    EXPECT_EQ(commands.last(), "at+cmgl=\"all\"");
    EXPECT_FALSE(cycle->listing().text().contains("+CMGL"));
    EXPECT_TRUE(vesk().isEmpty());
    EXPECT_EQ(m_started, QStringList{"vesk.exe"});
    ASSERT_EQ(m_sim.store().size(), 1);
    EXPECT_EQ(m_sim.store().first().index, 1);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("|").toStdString();
}

TEST_F(GatewayModemCycle, RefusedLineSettingsDoNotFailTheOpen) {
    ASSERT_TRUE(m_sim.start({})) << m_sim.errorString().toStdString();
    test::ExpectedProblems settingsRefused(QRegularExpression(" refuses (parity|7 data bits) "));
    QtSerialPort port;
    SerialSettings settings;
    settings.portName = m_sim.devicePath();
    settings.dataBits = 7;
    settings.parity = Parity::Even;
    ASSERT_TRUE(port.open(settings)) << port.errorString().toStdString();
    QByteArray answer;
    QObject::connect(&port, &SerialPort::received, [&](const QByteArray& b) { answer += b; });
    ASSERT_TRUE(port.write("at\r\n"));
    EXPECT_TRUE(runUntil([&] { return answer.contains("OK"); }, 5000)) << answer.toStdString();
    port.close();
    EXPECT_FALSE(port.write("at\r\n"));
    EXPECT_TRUE(port.errorString().contains("not open")) << port.errorString().toStdString();
}

TEST_F(GatewayModemCycle, PortThatCannotBeOpenedMakesNoListing) {
    auto cycle = makeCycle(m_dir.file("no-such-tty"), true);
    cycle->forceCheck();
    EXPECT_FALSE(cycle->portReady());
    EXPECT_FALSE(cycle->isRunning());
    EXPECT_NE(cycle->line().errorString(), "");
    EXPECT_TRUE(cycle->line().errorString().contains("no-such-tty"));
    runUntil([] { return false; }, 300);
    EXPECT_TRUE(vesk().isEmpty());
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_TRUE(m_errors.isEmpty());
}

TEST(GatewayDevicePath, BareNamesAreDevicesPathsStay) {
    EXPECT_EQ(devicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(devicePath("/dev/pts/3"), "/dev/pts/3");
    EXPECT_EQ(devicePath("/tmp/modem"), "/tmp/modem");
}

// AT+CSQ after the outbox: asked only when modem_waits.ini gives its wait;
// the answer, or its absence, goes into the cycle's report.
struct SignalCase {
    const char* name;
    int waitMs; // line 6 of modem_waits.ini
    QStringList simulatorOptions;
    bool silentBeforeTheQuestion; // the modem stops answering after the deletions
    bool asked;
    std::optional<SignalQuality> reading;
};

class GatewaySignalQuality : public test::ModemCycleFixture,
                             public ::testing::WithParamInterface<SignalCase> {};

TEST_P(GatewaySignalQuality, AskedOnceAfterTheOutboxWhenSwitchedOn) {
    const SignalCase c = GetParam();
    ASSERT_TRUE(m_sim.start({{1, "REC UNREAD", "+34600111222", "08/05/07,08:40:12+08", kReport}},
                            c.simulatorOptions))
        << m_sim.errorString().toStdString();
    m_waits.signalQualityMs = c.waitMs;
    auto cycle = makeCycle(m_sim.devicePath(), true);
    std::optional<CheckCycle::CycleReport> report;
    QObject::connect(cycle.get(), &CheckCycle::cycleReported,
                     [&](const CheckCycle::CycleReport& r) { report = r; });
    if (c.silentBeforeTheQuestion)
        QObject::connect(cycle.get(), &CheckCycle::deletionProgress,
                         [&](bool visible, int, int, int) {
                             if (!visible)
                                 m_sim.control("silent");
                         });
    cycle->forceCheck();
    ASSERT_TRUE(runUntil([&] { return m_finished == 1; }, 20000));

    QList<QByteArray> expected{"ate1",      "at+cpms=MT,MT,MT", "at+cnmi=2,1,0,0,1",
                               "at+cmgf=1", "at+cscs=\"GSM\"",  "at+csmp=17,169,0,240",
                               "at+cmgf=1", "at+cmgl=\"all\"",  "at+cmgd=1"};
    if (c.asked)
        expected << "AT+CSQ";
    EXPECT_EQ(m_sim.logged("cmd"), expected);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->signalAsked, c.asked);
    EXPECT_EQ(report->signal, c.reading);
    EXPECT_TRUE(report->error.isEmpty()) << report->error.toStdString();
    EXPECT_EQ(report->counts.messageFiles, 1);
    EXPECT_FALSE(cycle->line().isOpen()) << "the port is closed after the question";
    EXPECT_EQ(cycle->line().holder(), ModemLine::Holder::None);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Waits, GatewaySignalQuality,
    ::testing::Values(
        SignalCase{"OffByDefault", 0, {}, false, false, std::nullopt},
        SignalCase{"Reading", 3000, {"--signal", "17,3"}, false, true, SignalQuality{17, 3}},
        SignalCase{
            "NoSignalKnown", 3000, {"--signal", "99,99"}, false, true, SignalQuality{99, 99}},
        SignalCase{"NoAnswerWithinTheWait", 300, {}, true, true, std::nullopt}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

} // namespace
