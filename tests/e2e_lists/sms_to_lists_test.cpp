// The whole road of a repeater's report: an SMS on the modem, the gateway's
// check cycle, the real analyzer, the database, and the desktop manager's
// lists and history grid.
#include "check_cycle.h"
#include "connection.h"
#include "error_hub.h"
#include "history_model.h"
#include "logger_filters.h"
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

namespace {

bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return done();
}

TEST(EndToEndLists, RepeaterReportReachesTheDesktopListsAndHistory) {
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

    // Repeater 0012 with two records: logger 1234 leaking on 5 March 2008
    // (level 100, spread 20) and logger 4080073 without leak on 6 March
    // (level 50, spread 10).
    const QByteArray report = "vesk0012,02,0004D2A06414004C080305140E"
                              ",0041C900320A3E4C080306091E";
    tools::ModemSimulator sim(dir.file("sim"));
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

    auto t = dir.open();
    ASSERT_TRUE(runUntil(
        [&] { return t->scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt() == 2; }, 30000))
        << "files left: " << QDir(dir.path()).entryList(QDir::Files).join(",").toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();

    QStringList all = desktop::allTarvolinReferences(*t);
    all.sort();
    EXPECT_EQ(all, QStringList({"1234", "4080073"}));
    EXPECT_TRUE(desktop::leakReferences(*t).contains("1234"));
    EXPECT_FALSE(desktop::leakReferences(*t).contains("4080073"));
    EXPECT_TRUE(desktop::missedReferences(*t).isEmpty());

    desktop::HistoryModel history;
    history.load(*t, "1234");
    ASSERT_EQ(history.rows().size(), 1u);
    EXPECT_EQ(history.rows()[0], (desktop::HistoryModel::Row{"05/03/2008", "100", "20", "Leak"}));
    history.load(*t, "4080073");
    ASSERT_EQ(history.rows().size(), 1u);
    EXPECT_EQ(history.rows()[0],
              (desktop::HistoryModel::Row{"06/03/2008", "50", "10", "Not Leak"}));

    setPauseFunction({});
    setErrorHandler({});
    qunsetenv("VESK_PASS_DELAY_MS");
}

} // namespace
