#include "check_cycle.h"
#include "error_hub.h"
#include "expected_problems.h"
#include "modem_simulator.h"
#include "outbox_sender.h"
#include "pause.h"
#include "program_dir_fixture.h"
#include "program_start.h"
#include "qt_serial_port.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace tplus::gateway {
namespace {

using tools::ModemSimulator;

// The check cycle and the outbox sender over one modem line on the real
// serial port, against the modem simulator, as the program wires them.
class ModemTurns : public testing::Test {
protected:
    void SetUp() override {
        QDir(m_home.path()).mkpath(QStringLiteral("histo"));
        QDir(m_home.path()).mkpath(QStringLiteral("outbox"));
        setPauseFunction([](int) {});
        setProgramStarter([](const ProgramStartRequest&) { return true; });
        setErrorHandler([this](const QString& text) { m_errors << text; });
        ASSERT_TRUE(m_modem.start({{1, "REC UNREAD", "+34600111222", "08/05/07,08:40:12+08",
                                    "vesk0000123405 01234567 0012 0034 0"}}))
            << m_modem.errorString().toStdString();
        m_cycle.setOutboxStep(&m_sender);
        m_sender.setTiming({2000});
        GatewaySettings settings;
        settings.serial.portName = m_modem.devicePath();
        m_cycle.applySettings(settings);
        m_cycle.findChild<QTimer*>(QStringLiteral("Timer2"))->stop();
        QObject::connect(&m_cycle, &CheckCycle::cycleFinished, [this] { ++m_finished; });
    }
    void TearDown() override {
        setPauseFunction({});
        setProgramStarter({});
        setErrorHandler({});
    }
    static constexpr CheckCycle::Timings kTimings{
        .listingDelay = 50, .commandPace = 30, .collectWait = 300, .processDelay = 800};
    void writeOutbox(const QByteArray& content) const {
        QFile file(m_home.file(QStringLiteral("outbox/sms.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    test::ExpectedProblems m_lineRefusals{test::pseudoTerminalLineRefusals()};
    test::ProgramDir m_home{false};
    ModemSimulator m_modem{m_home.file(QStringLiteral("modem"))};
    int m_portsMade = 0;
    ModemLine m_line{[this](QObject* parent) -> std::unique_ptr<SerialPort> {
        ++m_portsMade;
        return std::make_unique<QtSerialPort>(parent);
    }};
    CheckCycle m_cycle{m_line, kTimings};
    OutboxSender m_sender{m_line, [this] { return m_cycle.settings(); }};
    QStringList m_errors;
    int m_finished = 0;
};

TEST_F(ModemTurns, TheCycleListsThenTheSenderSendsOnTheSameLine) {
    writeOutbox("600111222;hola\r\n");
    m_cycle.forceCheck();
    ASSERT_TRUE(test::waitUntil([this] { return m_finished == 1; }, 20000));

    QList<QByteArray> expected{"ate1",      "at+cpms=MT,MT,MT",     "at+cnmi=2,1,0,0,1",
                               "at+cmgf=1", "at+cscs=\"GSM\"",      "at+csmp=17,169,0,240",
                               "at+cmgf=1", "at+cmgl=\"all\"",      "at+csmp=17,169,0,0",
                               "at+cmgf=1", "at+cmgs=\"600111222\""};
    EXPECT_EQ(m_modem.logged("cmd"), expected);
    EXPECT_EQ(m_modem.logged("body"), QList<QByteArray>{"hola\x1A"});
    EXPECT_EQ(m_portsMade, 1);
    EXPECT_FALSE(QFile::exists(m_home.file(QStringLiteral("outbox/sms.txt"))));
    // The sender's dialogue reaches the modem listing through the line.
    EXPECT_TRUE(m_cycle.listing().text().contains("\r\n+CMGS: 1\r\n"))
        << m_cycle.listing().text().toStdString();
    EXPECT_EQ(m_line.holder(), ModemLine::Holder::None);
    EXPECT_FALSE(m_line.isOpen());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

TEST_F(ModemTurns, EnvioSmsWhileTheCycleHoldsTheLineIsRefusedAndSendsLater) {
    writeOutbox("600111222;hola\r\n");
    m_cycle.forceCheck();
    ASSERT_TRUE(m_cycle.isRunning());
    m_cycle.sendOutbox(true); // "Envio SMS" in the middle of the listing
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_EQ(m_errors.first(),
              QStringLiteral("The modem line %1 is in use by the check cycle; the outbox sender "
                             "cannot have it now")
                  .arg(m_modem.devicePath()));
    EXPECT_TRUE(QFile::exists(m_home.file(QStringLiteral("outbox/sms.txt"))));

    ASSERT_TRUE(test::waitUntil([this] { return m_finished == 1; }, 20000));
    EXPECT_EQ(m_modem.logged("body"), QList<QByteArray>{"hola\x1A"})
        << "sent once, in the sender's turn at the end of the cycle";
    EXPECT_EQ(m_modem.logged("cmd").mid(0, 8).last(), "at+cmgl=\"all\"")
        << "nothing of the sender's came between the cycle's commands";
    EXPECT_EQ(m_portsMade, 1);
}

TEST_F(ModemTurns, TickWhileTheSenderHoldsTheLineLeavesTheModemToIt) {
    writeOutbox("600111222;hola\r\n");
    // The tick falls while the sender waits for the modem's answer.
    bool ticked = false;
    QObject::connect(&m_line, &ModemLine::received, [&](const QByteArray& bytes) {
        if (!ticked && bytes.contains("> ")) {
            ticked = true;
            m_cycle.Timer2Timer();
        }
    });
    m_sender.refreshOutbox();
    m_sender.sendOutbox();
    ASSERT_TRUE(ticked);
    EXPECT_FALSE(m_cycle.isRunning()) << "the tick leaves the line to the sender";
    EXPECT_TRUE(m_cycle.listing().text().contains("is in use by the outbox sender"))
        << m_cycle.listing().text().toStdString();
    EXPECT_EQ(m_modem.logged("body"), QList<QByteArray>{"hola\x1A"});
    EXPECT_FALSE(m_modem.logged("cmd").contains("ate1"));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
    // The next tick runs.
    m_cycle.forceCheck();
    EXPECT_TRUE(m_cycle.isRunning());
    ASSERT_TRUE(test::waitUntil([this] { return m_finished == 1; }, 20000));
}

} // namespace
} // namespace tplus::gateway
