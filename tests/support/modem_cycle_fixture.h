#pragma once

#include "check_cycle.h"
#include "cycle_timer.h"
#include "error_hub.h"
#include "expected_problems.h"
#include "modem_simulator.h"
#include "pause.h"
#include "program_dir_fixture.h"
#include "program_start.h"
#include "qt_serial_port.h"
#include "wait_until.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tplus::test {

// The real serial port against the modem simulator over a pseudo-terminal,
// with the cycle's timers shortened and the pauses cut to nothing.
class ModemCycleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(m_dir.path()).mkpath("histo");
        setPauseFunction([](int) {});
        setProgramStarter([this](const ProgramStartRequest& request) {
            m_started << request.name;
            return true;
        });
        setErrorHandler([this](const QString& text) { m_errors << text; });
    }
    void TearDown() override {
        setPauseFunction({});
        setProgramStarter({});
        setErrorHandler({});
    }
    static gateway::CheckCycle::Timings shortTimings() {
        gateway::CheckCycle::Timings t;
        t.listingDelay = 200;
        t.commandPace = 100;
        t.collectWait = 800;
        t.processDelay = 2000;
        t.deletePace = 200;
        t.deletionEndDelay = 200;
        return t;
    }
    std::unique_ptr<gateway::CheckCycle> makeCycle(const QString& port, bool deleteAfter) {
        auto cycle =
            std::make_unique<gateway::CheckCycle>(gateway::QtSerialPort::factory(), m_timings);
        gateway::GatewaySettings settings;
        settings.serial.portName = port;
        settings.deleteAfterProcessing = deleteAfter;
        settings.waits = m_waits;
        cycle->applySettings(settings);
        cycleTimer(*cycle, "Timer2").stop();
        QObject::connect(cycle.get(), &gateway::CheckCycle::cycleFinished,
                         [this] { ++m_finished; });
        return cycle;
    }
    static bool runUntil(const std::function<bool()>& done, int timeoutMs) {
        return waitUntil(done, timeoutMs, 2);
    }
    QStringList vesk() const {
        return QDir(m_dir.path()).entryList({"*.vesk"}, QDir::Files, QDir::Name);
    }

    gateway::CheckCycle::Timings m_timings = shortTimings();
    gateway::ModemWaits m_waits;
    ProgramDir m_dir{false};
    ExpectedProblems m_lineRefusals{pseudoTerminalLineRefusals()};
    tools::ModemSimulator m_sim{m_dir.file("sim")};
    QStringList m_started;
    QStringList m_errors;
    int m_finished = 0;
};

} // namespace tplus::test
