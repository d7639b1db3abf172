// The real gateway killed with SIGKILL at chosen points of its check cycle
// and of the outbox, then started again: every SMS of the SIM is stored
// once, every queued SMS is sent once or kept in failed/.
#include "case_name.h"
#include "connection.h"
#include "fault_counts.h"
#include "gateway_process.h"
#include "modem_ini.h"
#include "modem_simulator.h"
#include "program_dir_fixture.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace tplus::test {
namespace {

using tplus::test::PrintTo;

using Log = QList<tools::ModemSimulator::LogEntry>;

bool logHas(const Log& log, const QByteArray& kind, const QByteArray& start) {
    for (const auto& entry : log)
        if (entry.kind == kind && entry.text.startsWith(start))
            return true;
    return false;
}

class KilledGateway : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(dir.path()).mkpath("sim");
        dir.writeLines("vesk.ini", {"", "0", "", ""});
    }
    void TearDown() override { stopGateway(); }

    void writeModemIni() {
        dir.writeLines("modem.ini", test::modemIniLines(sim.devicePath(), "0", true));
    }
    void startAndForceCheck() { gateway.startAndForceCheck(); }
    void killGateway() { gateway.kill(); }
    void stopGateway() { gateway.stop(); }
    bool analyzerIdle() const { return test::analyzerIdle(dir.path()); }
    int readings() {
        auto t = dir.open();
        return t->scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt();
    }

    ProgramDir dir;
    tools::ModemSimulator sim{dir.file("sim")};
    GatewayProcess gateway;
};

struct KillPoint {
    const char* name;
    std::function<bool(const Log&, const QString& folder)> reached;
    const char* needs = nullptr; // a fix not in yet: the case is skipped
};

class KilledDuringTheCycle : public KilledGateway,
                             public ::testing::WithParamInterface<KillPoint> {};

TEST_P(KilledDuringTheCycle, StartedAgainStoresEverySmsOnce) {
    if (GetParam().needs)
        GTEST_SKIP() << "needs " << GetParam().needs;
    constexpr int kSms = 4;
    ASSERT_TRUE(sim.start(unreadReports(901, kSms))) << sim.errorString().toStdString();
    writeModemIni();
    startAndForceCheck();
    const QString folder = dir.path();
    ASSERT_TRUE(
        sim.waitFor([&](const Log& log) { return GetParam().reached(log, folder); }, 90000));
    killGateway();

    startAndForceCheck();
    // The second cycle has deleted what it listed, and the analyzer is done.
    ASSERT_TRUE(sim.waitFor(
        [&](const Log& log) {
            int listings = 0;
            for (const auto& entry : log)
                listings += entry.kind == "cmd" && entry.text.startsWith("at+cmgl");
            return listings >= 2 && sim.store().isEmpty();
        },
        120000))
        << gateway.log().toStdString();
    ASSERT_TRUE(waitUntil([&] { return readings() >= kSms && analyzerIdle(); }, 90000, 200))
        << readings() << " readings; " << gateway.log().toStdString();
    stopGateway();
    auto t = dir.open();
    const RoadOutcome out = RoadOutcome::of(*t, dir.path());
    EXPECT_EQ(out.readings, kSms) << out.describe().toStdString();
    EXPECT_EQ(out.serials, kSms) << out.describe().toStdString();
    EXPECT_EQ(out.keptFiles, 0);
}

INSTANTIATE_TEST_SUITE_P(
    At, KilledDuringTheCycle,
    ::testing::Values(
        KillPoint{"collecting_the_listing",
                  [](const Log& log, const QString&) { return logHas(log, "cmd", "at+cmgl"); }},
        KillPoint{"after_the_first_message_file",
                  [](const Log&, const QString& folder) {
                      return !QDir(folder).entryList({"*.vesk"}, QDir::Files).isEmpty();
                  }},
        KillPoint{"at_the_first_deletion",
                  [](const Log& log, const QString&) { return logHas(log, "cmd", "at+cmgd"); }}),
    [](const ::testing::TestParamInfo<KillPoint>& info) { return std::string(info.param.name); });

// Killed while the modem has taken a text and not yet confirmed it.
TEST_F(KilledGateway, KilledWhileSendingTheOutboxSendsEachSmsOnceOrKeepsIt) {
    const QList<QByteArray> texts = {"FIRST QUERY", "SECOND QUERY", "THIRD QUERY"};
    ASSERT_TRUE(sim.start({}, {"--cmgs-delay", "4000"})) << sim.errorString().toStdString();
    writeModemIni();
    QDir(dir.path()).mkpath("outbox");
    dir.writeLines("outbox/queue.txt",
                   {"600000012;FIRST QUERY", "600000012;SECOND QUERY", "600000012;THIRD QUERY"});
    startAndForceCheck();
    ASSERT_TRUE(sim.waitFor([](const Log& log) { return logHas(log, "body", "FIRST"); }, 90000));
    killGateway();

    sim.control("cmgs-delay 0");
    startAndForceCheck();
    const auto outboxEmpty = [&] {
        // A file being sent is hidden (".sending.NAME").
        return QDir(dir.file("outbox")).entryList(QDir::Files | QDir::Hidden).isEmpty();
    };
    ASSERT_TRUE(waitUntil(outboxEmpty, 120000, 200))
        << QDir(dir.file("outbox")).entryList(QDir::Files | QDir::Hidden).join(",").toStdString()
        << gateway.log().toStdString();
    stopGateway();

    QByteArray failed;
    for (const QString& name : QDir(dir.file("failed")).entryList(QDir::Files)) {
        QFile file(dir.file("failed/" + name));
        if (file.open(QIODevice::ReadOnly))
            failed += file.readAll();
    }
    for (const QByteArray& text : texts) {
        int sent = 0;
        for (const QByteArray& body : sim.logged("body"))
            sent += body.startsWith(text);
        EXPECT_LE(sent, 1) << text.toStdString() << " sent twice";
        EXPECT_TRUE(sent == 1 || failed.contains(text))
            << text.toStdString() << " neither sent nor kept; failed/: " << failed.toStdString();
    }
}

} // namespace
} // namespace tplus::test
