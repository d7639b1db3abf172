#include "check_cycle.h"
#include "error_hub.h"
#include "mail_intake.h"
#include "pause.h"
#include "pop3_test_server.h"
#include "program_dir_fixture.h"
#include "program_start.h"
#include "qt_serial_port.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tplus::gateway {
namespace {

using test::Pop3TestServer;
using test::rawMail;

// A whole check cycle without a modem ("COM0") reading a real mailbox.
class MailCycle : public testing::Test {
protected:
    void SetUp() override {
        QDir(m_home.path()).mkdir(QStringLiteral("histo"));
        setPauseFunction([](int) {});
        setProgramStarter([this](const ProgramStartRequest& request) {
            m_started.append(request.name);
            return true;
        });
        setErrorHandler([this](const QString& text) { m_errors.append(text); });
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        test::allowPlainLogin(m_home.path());
        m_server.addMessage(rawMail("**Dunmorel GPRS SMS Data**",
                                    "GPRS0001+34600111222*0001_ABCDEFGvesk00123456 0102"));

        CheckCycle::Timings timings;
        timings.listingDelay = 10;
        timings.commandPace = 5;
        timings.collectWait = 20;
        timings.processDelay = 50;
        m_cycle = std::make_unique<CheckCycle>(QtSerialPort::factory(), timings);
        m_cycle->setMailStep(&m_intake);
        m_settings.serial.portName = QStringLiteral("COM0");
        m_settings.mailbox = {m_server.hostAndPort(), m_server.user(), m_server.password()};
        QObject::connect(m_cycle.get(), &CheckCycle::cycleFinished, [this] { ++m_finished; });
    }
    void TearDown() override {
        setPauseFunction({});
        setProgramStarter({});
        setErrorHandler({});
    }

    bool runCycle() {
        m_cycle->applySettings(m_settings);
        m_cycle->findChild<QTimer*>(QStringLiteral("Timer2"))->stop();
        m_cycle->forceCheck();
        test::waitUntil([this] { return m_finished != 0; }, 20000, 1);
        return m_finished == 1;
    }
    QStringList messageFiles() const {
        return QDir(m_home.path()).entryList({QStringLiteral("*.vesk")}, QDir::Files);
    }
    QString listing() const { return QString::fromLatin1(m_cycle->listing().text()); }

    test::ProgramDir m_home{false};
    Pop3TestServer m_server;
    MailIntake m_intake;
    GatewaySettings m_settings;
    std::unique_ptr<CheckCycle> m_cycle;
    QStringList m_started;
    QStringList m_errors;
    int m_finished = 0;
};

TEST_F(MailCycle, DataMailIsSortedThenDeletedFromTheServer) {
    ASSERT_TRUE(runCycle());
    EXPECT_TRUE(listing().contains(QStringLiteral("Leyendo e-mail ") + m_server.hostAndPort()));
    EXPECT_EQ(messageFiles().size(), 1);
    EXPECT_TRUE(m_server.messages().isEmpty());
    EXPECT_TRUE(m_started.contains(QStringLiteral("vesk.exe")));
}

TEST_F(MailCycle, RefusedLoginStillSortsAndKeepsThePasswordOut) {
    m_settings.mailbox.password = QStringLiteral("Wrong-5520-curlew");
    ASSERT_TRUE(runCycle());
    EXPECT_TRUE(listing().contains(QStringLiteral("Fallo en conexión servidor: ")))
        << listing().toStdString();
    EXPECT_FALSE(listing().contains(m_settings.mailbox.password));
    EXPECT_FALSE(m_errors.join(QLatin1Char('\n')).contains(m_settings.mailbox.password));
    // The pass ran (and started the analyzer) although the mailbox failed.
    EXPECT_TRUE(m_started.contains(QStringLiteral("vesk.exe")));
    EXPECT_TRUE(messageFiles().isEmpty());
    EXPECT_EQ(m_server.messages().size(), 1);
}

TEST_F(MailCycle, ServerThatIsDownStillSorts) {
    m_settings.mailbox.host = QStringLiteral("127.0.0.1:%1").arg(Pop3TestServer::unusedPort());
    ASSERT_TRUE(runCycle());
    EXPECT_TRUE(listing().contains(QStringLiteral("Fallo en conexión servidor: ")));
    EXPECT_TRUE(m_started.contains(QStringLiteral("vesk.exe")));
}

TEST_F(MailCycle, MailKeptByAStoppedPassIsSortedOnceAndDeletedOnce) {
    m_server.addMessage(rawMail("**Dunmorel GPRS SMS Data**",
                                "GPRS0001+34600111222*0001_ABCDEFG12:34 Ch "
                                "\"000000000000000002050000070508\""));
    const QString alarms = m_home.file(QStringLiteral("alarmas"));
    m_settings.alarmDirectory = alarms + QLatin1Char('/');
    // The alarm directory is missing for three cycles: each pass stops at
    // the alarm and keeps it for the next pass.
    for (int cycle = 0; cycle < 3; ++cycle) {
        m_finished = 0;
        ASSERT_TRUE(runCycle()) << cycle;
        EXPECT_TRUE(m_server.messages().isEmpty()) << "kept counts as sorted: " << cycle;
        EXPECT_TRUE(QFile::exists(m_home.file(QStringLiteral("pendientes.txt"))));
    }
    EXPECT_EQ(m_errors.size(), 3);
    ASSERT_TRUE(QDir().mkpath(alarms));
    m_finished = 0;
    ASSERT_TRUE(runCycle());
    EXPECT_EQ(messageFiles().size(), 1);
    EXPECT_EQ(QDir(alarms).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(QFile::exists(m_home.file(QStringLiteral("pendientes.txt"))));
    EXPECT_TRUE(m_server.messages().isEmpty());
}

} // namespace
} // namespace tplus::gateway
