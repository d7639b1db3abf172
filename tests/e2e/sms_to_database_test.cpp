#include "check_cycle.h"
#include "connection.h"
#include "error_hub.h"
#include "modem_simulator.h"
#include "pause.h"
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
using tools::ModemSimulator;

namespace {

bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return done();
}

// A logger report held by the modem travels through the gateway's cycle and
// the real analyzer into the database.
TEST(EndToEndSms, ReportSmsBecomesALoggerAndItsReading) {
    const QString vesk = QStringLiteral(TPLUS_BIN_DIR "/vesk");
    if (!QFileInfo(vesk).isExecutable())
        GTEST_SKIP() << "the analyzer is not built at " << vesk.toStdString();

    test::ProgramDir dir;
    QDir(dir.path()).mkpath("histo");
    dir.writeLines("vesk.ini", {"unused", "1", "unused", ""});
    ASSERT_TRUE(QFile::link(vesk, dir.file("vesk")));
    // The analyzer's own wait before its pass, shortened for the test.
    qputenv("VESK_PASS_DELAY_MS", "0");
    setPauseFunction([](int) {});
    QStringList errors;
    setErrorHandler([&](const QString& text) { errors << text; });

    // Repeater 0012, one record of logger 0x0004D2 (1234): status A0,
    // level 0x64, spread 0x14, read 5 March 2008 20:14.
    const QByteArray report = "vesk0012,01,0004D2A0641400"
                              "4C080305140E";
    ModemSimulator sim(dir.file("sim"));
    ASSERT_TRUE(sim.start({{1, "REC UNREAD", "+34600000007", "08/05/07,08:40:12+08", report}}))
        << sim.errorString().toStdString();

    CheckCycle::Timings timings;
    timings.listingDelay = 100;
    timings.commandPace = 50;
    timings.collectWait = 500;
    timings.processDelay = 1200;
    CheckCycle cycle(QtSerialPort::factory(), timings);
    GatewaySettings settings;
    settings.serial.portName = sim.devicePath();
    cycle.applySettings(settings);
    cycle.Timer2.stop();
    bool finished = false;
    QObject::connect(&cycle, &CheckCycle::cycleFinished, [&] { finished = true; });
    cycle.forceCheck();
    ASSERT_TRUE(runUntil([&] { return finished; }, 15000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();

    auto db = dir.open();
    const auto readings = [&] {
        return db->scalar("SELECT COUNT(*) FROM Recepcion_Tplus WHERE nserie = 1234").toInt();
    };
    ASSERT_TRUE(runUntil([&] { return readings() > 0; }, 30000))
        << "the analyzer stored no reading; files: "
        << QDir(dir.path()).entryList(QDir::Files).join(",").toStdString();
    EXPECT_EQ(readings(), 1);
    db::Query logger =
        db->query("SELECT referencia_gis, telefono FROM Tarvolin WHERE nserie = 1234");
    ASSERT_EQ(logger.recordCount(), 1);
    EXPECT_EQ(logger.asText(0), "1234");
    EXPECT_TRUE(logger.asText(1).contains("34600000007")) << logger.asText(1).toStdString();
    EXPECT_TRUE(runUntil([&] { return QDir(dir.path()).entryList({"*.vesk"}).isEmpty(); }, 10000))
        << "the analyzer deletes the message file";
    EXPECT_EQ(sim.store().value(0).status, "REC READ");

    setPauseFunction({});
    setErrorHandler({});
    qunsetenv("VESK_PASS_DELAY_MS");
}

} // namespace
