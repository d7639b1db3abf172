// A report that travels as e-mail: a real POP3 mailbox, the gateway's check
// cycle without modem, the real analyzer, the database and the desktop lists.
#include "check_cycle.h"
#include "connection.h"
#include "error_hub.h"
#include "history_model.h"
#include "logger_filters.h"
#include "mail_intake.h"
#include "pause.h"
#include "pop3_test_server.h"
#include "program_dir_fixture.h"
#include "qt_serial_port.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::gateway;

namespace {

bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return done();
}

TEST(EndToEndMail, DataMailReachesTheDatabaseAndLeavesTheServer) {
    const QString vesk = QStringLiteral(TPLUS_BIN_DIR "/vesk");
    ASSERT_TRUE(QFileInfo(vesk).isExecutable()) << vesk.toStdString();

    test::ProgramDir dir;
    QDir(dir.path()).mkpath("histo");
    dir.writeLines("vesk.ini", {"", "", "", ""});
    ASSERT_TRUE(QFile::link(vesk, dir.file("vesk")));
    qputenv("VESK_PASS_DELAY_MS", "0");
    setPauseFunction([](int) {});
    QStringList errors;
    setErrorHandler([&](const QString& text) { errors << text; });

    test::Pop3TestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    // The repeater's report behind the GPRS envelope, then an ordinary mail.
    server.addMessage(test::rawMail("**Dunmorel GPRS SMS Data**",
                                    "GPRS0001+34600111222*0001_ABCDEFG"
                                    "vesk0012,01,0004D2A06414004C080305140E"));
    server.addMessage(test::rawMail("Weekly note", "vesk but not for us"));

    CheckCycle::Timings timings;
    timings.listingDelay = 10;
    timings.commandPace = 5;
    timings.collectWait = 20;
    timings.processDelay = 50;
    CheckCycle cycle(QtSerialPort::factory(), timings);
    MailIntake intake;
    cycle.setMailStep(&intake);
    GatewaySettings settings;
    settings.serial.portName = QStringLiteral("COM0");
    settings.mailbox = {server.hostAndPort(), server.user(), server.password()};
    cycle.applySettings(settings);
    cycle.Timer2.stop();
    bool finished = false;
    QObject::connect(&cycle, &CheckCycle::cycleFinished, [&] { finished = true; });
    cycle.forceCheck();
    ASSERT_TRUE(runUntil([&] { return finished; }, 20000));

    auto t = dir.open();
    ASSERT_TRUE(runUntil(
        [&] { return t->scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt() == 1; }, 30000))
        << "files left: " << QDir(dir.path()).entryList(QDir::Files).join(",").toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();

    db::Query logger = t->query("SELECT referencia_gis, telefono, nserierep, estado FROM Tarvolin "
                                "WHERE nserie = 1234");
    ASSERT_EQ(logger.recordCount(), 1);
    EXPECT_EQ(logger.asText(0), "1234");
    EXPECT_EQ(logger.asText(1), "34600111222");
    EXPECT_EQ(logger.asInteger(2), 12);
    EXPECT_EQ(logger.asInteger(3), 1);
    EXPECT_EQ(desktop::allTarvolinReferences(*t), QStringList({"1234"}));
    desktop::HistoryModel history;
    history.load(*t, "1234");
    ASSERT_EQ(history.rows().size(), 1u);
    EXPECT_EQ(history.rows()[0], (desktop::HistoryModel::Row{"05/03/2008", "100", "20", "Leak"}));

    // The data e-mail is gone from the server, the ordinary one stays.
    const QList<QByteArray> left = server.messages();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().contains("Weekly note"));

    setPauseFunction({});
    setErrorHandler({});
    qunsetenv("VESK_PASS_DELAY_MS");
}

} // namespace
