#pragma once

#include "check_cycle.h"
#include "engine.h"
#include "error_hub.h"
#include "expected_problems.h"
#include "pause.h"
#include "program_dir_fixture.h"
#include "program_directory.h"
#include "program_start.h"
#include "qt_serial_port.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace tplus::test {

// A program directory where the gateway's cycle runs and the real analyzer
// (the build's) answers its start (its ten-second wait shortened), with the pauses skipped
// and every reported error kept for the test to check.
class AnalyzerRoad : public ::testing::Test {
protected:
    explicit AnalyzerRoad(Engine engine = Engine::Sqlite) : dir(engine) {}

    void SetUp() override {
        const QString vesk = QStringLiteral(TPLUS_BIN_DIR "/vesk");
        ASSERT_TRUE(QFileInfo(vesk).isExecutable()) << vesk.toStdString();
        QDir(dir.path()).mkpath("histo");
        dir.writeLines("vesk.ini", {"", "", "", ""});
        // The gateway starts the analyzer from its own folder; here that is
        // the build's, not the test's.
        setProgramStarter(&startTheBuildsAnalyzer);
        qputenv("VESK_PASS_DELAY_MS", "0");
        setPauseFunction([](int) {});
        setErrorHandler([this](const QString& text) { errors << text; });
    }
    void TearDown() override {
        setProgramStarter({});
        setPauseFunction({});
        setErrorHandler({});
        qunsetenv("VESK_PASS_DELAY_MS");
    }

    // The start of "vesk.exe" as the installed gateway makes it; nothing else starts.
    static bool startTheBuildsAnalyzer(const ProgramStartRequest& request) {
        if (request.name != QLatin1String("vesk.exe"))
            return false;
        return QProcess::startDetached(QStringLiteral(TPLUS_BIN_DIR "/vesk"), request.arguments,
                                       programDirectory());
    }

    static gateway::CheckCycle::Timings fastTimings() {
        gateway::CheckCycle::Timings timings;
        timings.listingDelay = 100;
        timings.commandPace = 50;
        timings.collectWait = 500;
        timings.processDelay = 1200;
        return timings;
    }

    // One forced check cycle with these settings, to its end.
    static bool runOneCycle(gateway::CheckCycle& cycle, const gateway::GatewaySettings& settings,
                            int timeoutMs = 20000) {
        cycle.applySettings(settings);
        cycle.findChild<QTimer*>(QStringLiteral("Timer2"))->stop();
        bool finished = false;
        QObject::connect(&cycle, &gateway::CheckCycle::cycleFinished, [&] { finished = true; });
        cycle.forceCheck();
        return waitUntil([&] { return finished; }, timeoutMs);
    }

    // One forced check cycle through the real serial port on this device.
    static bool runOneCycleOnPort(const QString& portName, int timeoutMs = 20000) {
        gateway::CheckCycle cycle(gateway::QtSerialPort::factory(), fastTimings());
        gateway::GatewaySettings settings;
        settings.serial.portName = portName;
        return runOneCycle(cycle, settings, timeoutMs);
    }

    // Waits for the analyzer to have stored this many readings.
    bool readingsArrive(db::Connection& t, int count) {
        return waitUntil(
            [&] { return t.scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt() == count; },
            30000);
    }
    QString filesLeft() const { return QDir(dir.path()).entryList(QDir::Files).join(","); }

    ProgramDir dir;
    ExpectedProblems lineRefusals{pseudoTerminalLineRefusals()};
    QStringList errors;
};

// The same with the databases on the engine of the parameter.
class AnalyzerRoadOnBothEngines : public ::testing::WithParamInterface<Engine>,
                                  public AnalyzerRoad {
protected:
    AnalyzerRoadOnBothEngines() : AnalyzerRoad(GetParam()) {}
};

} // namespace tplus::test
