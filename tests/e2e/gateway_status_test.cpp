// The real gateway's health file and `pellinor --status`, as a monitoring
// system reads them: after a good cycle, a port that cannot open, a mailbox
// that cannot be read, a gateway killed, and a file left by a gateway that
// stopped.
#include "connection.h"
#include "gateway_status.h"
#include "loopback_server.h"
#include "modem_ini.h"
#include "modem_simulator.h"
#include "program_dir_fixture.h"
#include "wait_until.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>

namespace {

using tplus::gateway::GatewayStatus;

QStringList modemIni(const QString& port, const QString& mailHost = {}) {
    return tplus::test::modemIniLines(port, "600000", true, mailHost, "u", "secret-pw");
}

struct StatusRun {
    int exitCode = -1;
    QString out;
};

class GatewayStatusProgram : public ::testing::Test {
protected:
    void SetUp() override {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TPLUS_HOME", m_dir.path());
        env.insert("VESK_PASS_DELAY_MS", "0");
        m_env = env;
        m_dir.writeLines("vesk.ini", {"", "0", "", ""});
    }
    void TearDown() override {
        if (m_gateway.state() != QProcess::NotRunning) {
            m_gateway.kill();
            m_gateway.waitForFinished(5000);
        }
    }
    // Starts the gateway and forces one check at once (its interval is long).
    void runOneCheck() {
        m_gateway.setProcessEnvironment(m_env);
        m_gateway.start(QStringLiteral(TPLUS_BIN_DIR "/pellinor"), {});
        ASSERT_TRUE(m_gateway.waitForStarted(5000));
        ASSERT_FALSE(m_gateway.waitForFinished(1000));
        ::kill(static_cast<pid_t>(m_gateway.processId()), SIGUSR1);
    }
    std::optional<GatewayStatus> waitForStatus(int timeoutMs) {
        std::optional<GatewayStatus> status;
        tplus::test::waitUntil(
            [&] {
                QFile file(m_dir.file(tplus::gateway::kStatusFileName));
                if (file.open(QIODevice::ReadOnly))
                    status = tplus::gateway::parseStatusJson(file.readAll(), nullptr);
                return status.has_value();
            },
            timeoutMs, 100);
        return status;
    }
    StatusRun statusCommand() {
        QProcess command;
        command.setProcessEnvironment(m_env);
        command.start(QStringLiteral(TPLUS_BIN_DIR "/pellinor"), {"--status"});
        EXPECT_TRUE(command.waitForFinished(10000));
        return {command.exitCode(), QString::fromLocal8Bit(command.readAllStandardOutput())};
    }
    QString stop() {
        ::kill(static_cast<pid_t>(m_gateway.processId()), SIGTERM);
        EXPECT_TRUE(m_gateway.waitForFinished(10000));
        return QString::fromLocal8Bit(m_gateway.readAllStandardError());
    }

    tplus::test::ProgramDir m_dir;
    QProcessEnvironment m_env;
    QProcess m_gateway;
};

TEST_F(GatewayStatusProgram, AGoodCycleIsHealthyWithItsCounts) {
    tplus::tools::ModemSimulator sim(m_dir.path());
    ASSERT_TRUE(sim.start({{1, "REC UNREAD", "+34600000007", "08/05/07,08:40:12+08",
                            "vesk0012,01,0004D2A06414004C080305140E"}}))
        << sim.errorString().toStdString();
    m_dir.writeLines("modem.ini", modemIni(sim.devicePath()));
    // The signal quality too, after the outbox (line 6 of modem_waits.ini).
    m_dir.writeLines("modem_waits.ini", {"", "", "", "", "Señal", "5000"});
    // Programs planted in the shared program directory, which the cycle must
    // never run: the installed analyzer beside the gateway stores the report.
    const QString trace = m_dir.file("planted-ran");
    for (const char* planted : {"vesk", "vesk.exe", "corvath", "corvath.exe"}) {
        QFile script(m_dir.file(planted));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$0\" >> " + trace.toLocal8Bit() + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    runOneCheck();
    const std::optional<GatewayStatus> status = waitForStatus(90000);
    const std::unique_ptr<tplus::db::Connection> t = m_dir.open();
    EXPECT_TRUE(tplus::test::waitUntil(
        [&] { return t->scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt() == 1; }, 30000))
        << "the installed analyzer stored no reading";
    EXPECT_FALSE(QFile::exists(trace));
    // Asked while the gateway runs: once it is gone, it is "not running".
    const StatusRun run = statusCommand();
    const QString log = stop();
    ASSERT_TRUE(status) << log.toStdString();
    EXPECT_EQ(status->signal, (tplus::gateway::SignalQuality{21, 0}));
    EXPECT_TRUE(log.contains("gateway.cycle: signal quality: 21 (-71 dBm), bit error rate 0"))
        << log.toStdString();
    EXPECT_FALSE(status->lastCycleFailed) << status->lastError.toStdString();
    EXPECT_TRUE(status->portOpened);
    EXPECT_TRUE(status->modemAnswered);
    EXPECT_EQ(status->last.listed, 1);
    EXPECT_EQ(status->last.messageFiles, 1);
    EXPECT_EQ(status->last.deleted, 1);
    EXPECT_EQ(status->totals.listed, 1);
    EXPECT_EQ(status->checkInterval, 600000);
    EXPECT_TRUE(log.contains("gateway.cycle: 1 listed, 1 message file, 0 alarms, 1 deleted, 0 "
                             "SMS sent, 0 failed"))
        << log.toStdString();

    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.startsWith("Gateway: ok\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Modem answered:     yes"));
    EXPECT_TRUE(run.out.contains("Signal quality:     21 (-71 dBm), bit error rate 0"))
        << run.out.toStdString();
}

TEST_F(GatewayStatusProgram, APortThatCannotOpenIsAFailedCycle) {
    m_dir.writeLines("modem.ini", modemIni("/nonexistent/ttyQ7"));
    runOneCheck();
    const std::optional<GatewayStatus> status = waitForStatus(20000);
    const StatusRun run = statusCommand();
    stop();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->lastCycleFailed);
    EXPECT_FALSE(status->portOpened);
    EXPECT_TRUE(status->lastError.contains("/nonexistent/ttyQ7"))
        << status->lastError.toStdString();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.startsWith("Gateway: last cycle failed\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Modem port:         not opened"));
}

TEST_F(GatewayStatusProgram, AMailboxThatCannotBeReadIsAFailedCycleWithoutThePassword) {
    const QString host = QStringLiteral("127.0.0.1:%1").arg(tplus::test::unusedLoopbackPort());
    m_dir.writeLines("modem.ini", modemIni("COM0", host));
    runOneCheck();
    const std::optional<GatewayStatus> status = waitForStatus(90000);
    stop();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->lastCycleFailed);
    EXPECT_TRUE(status->lastError.contains("mail from " + host + " not read"))
        << status->lastError.toStdString();
    const StatusRun run = statusCommand();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.out.contains("secret-pw"));
    QFile file(m_dir.file(tplus::gateway::kStatusFileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret-pw"));
}

// A gateway that dies leaves a file of a good cycle: while it runs the status
// names its process and is healthy; killed, it is "not running" at once, not
// three intervals later.
TEST_F(GatewayStatusProgram, AKilledGatewayIsNotRunningAtOnce) {
    m_dir.writeLines("modem.ini", modemIni("COM0"));
    runOneCheck();
    const std::optional<GatewayStatus> status = waitForStatus(30000);
    ASSERT_TRUE(status);
    ASSERT_FALSE(status->lastCycleFailed) << status->lastError.toStdString();
    const qint64 pid = m_gateway.processId();
    EXPECT_EQ(status->pid, pid);
    const StatusRun running = statusCommand();
    EXPECT_EQ(running.exitCode, 0) << running.out.toStdString();
    EXPECT_TRUE(running.out.contains(QStringLiteral("Process:            %1\n").arg(pid)))
        << running.out.toStdString();

    m_gateway.kill();
    ASSERT_TRUE(m_gateway.waitForFinished(5000));
    const StatusRun killed = statusCommand();
    EXPECT_EQ(killed.exitCode, 1);
    EXPECT_TRUE(killed.out.startsWith(
        QStringLiteral("Gateway: not running: process %1 is gone\n").arg(pid)))
        << killed.out.toStdString();
}

TEST_F(GatewayStatusProgram, AFileLeftByAStoppedGatewayIsStale) {
    GatewayStatus old;
    old.lastCycle = QDateTime::currentDateTime().addSecs(-3600);
    old.lastSuccess = old.lastCycle;
    old.checkInterval = 300000;
    tplus::gateway::writeStatusFile(m_dir.file(tplus::gateway::kStatusFileName), old);
    const StatusRun run = statusCommand();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.startsWith("Gateway: stale")) << run.out.toStdString();
}

} // namespace
