// The program directory on a full disk (a small tmpfs) for one check cycle:
// no SMS, reading or queued SMS is lost, and once there is room again the
// next cycle stores every SMS once and sends every queued SMS once.
#include "analyzer_road.h"
#include "fault_counts.h"
#include "modem_line.h"
#include "modem_simulator.h"
#include "outbox_queue.h"
#include "outbox_sender.h"
#include "tmpfs_folder.h"

#include <QProcess>

namespace tplus::test {
namespace {

class FullDisk : public AnalyzerRoad {
protected:
    void TearDown() override {
        // Back to the fixture's own directory before it goes.
        qputenv("TPLUS_HOME", dir.path().toLocal8Bit());
        AnalyzerRoad::TearDown();
    }
    // The tmpfs becomes the program directory, with both databases.
    void makeHome() {
        qputenv("TPLUS_HOME", disk.path().toLocal8Bit());
        QProcess create;
        create.start(QStringLiteral(TPLUS_BIN_DIR "/tplus-db"), {"create"});
        ASSERT_TRUE(create.waitForFinished(30000));
        ASSERT_EQ(create.exitCode(), 0) << create.readAllStandardError().toStdString();
        QDir(disk.path()).mkpath("histo");
        QDir(disk.path()).mkpath("outbox");
        QFile ini(disk.file("vesk.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("\r\n\r\n\r\n\r\n");
        ini.close();
        QFile outbox(disk.file("outbox/queue.txt"));
        ASSERT_TRUE(outbox.open(QIODevice::WriteOnly));
        outbox.write("600000012;FIRST QUERY\r\n600000012;SECOND QUERY\r\n");
    }
    // One cycle that deletes what it sorted and sends the outbox, as the
    // program wires them, then the analyzer's pass to its end.
    void cycleAndAnalyzer(const QString& port) {
        gateway::ModemLine line(gateway::QtSerialPort::factory());
        gateway::CheckCycle cycle(line, fastTimings());
        gateway::OutboxSender sender(line, [&] { return cycle.settings(); });
        sender.setQueue(gateway::OutboxQueue(disk.file("outbox")));
        sender.setTiming({2000});
        cycle.setOutboxStep(&sender);
        gateway::GatewaySettings settings;
        settings.serial.portName = port;
        settings.deleteAfterProcessing = true;
        settings.waits.confirmationMs = 2000;
        ASSERT_TRUE(runOneCycle(cycle, settings, 60000));
        ASSERT_TRUE(analyzerPassOver(disk.path()));
    }

    void twoCycles(int sms);

    TmpfsFolder disk{QStringLiteral("4m")};
    tools::ModemSimulator sim{dir.file("sim")};
    ExpectedProblems anyProblem; // the full disk is told; the test counts instead
};

// Both cycles on the same SIM and the same outbox; counts what came out.
void FullDisk::twoCycles(int sms) {
    makeHome();
    ASSERT_TRUE(sim.start(unreadReports(1001, sms))) << sim.errorString().toStdString();
    disk.fill();
    cycleAndAnalyzer(sim.devicePath());
    ASSERT_TRUE(QFile::remove(disk.file(".filler")));
    cycleAndAnalyzer(sim.devicePath());
}

TEST_F(FullDisk, EveryQueuedSmsIsSentOnceWhenThereIsRoomAgain) {
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    twoCycles(0);
    for (const QByteArray text : {"FIRST QUERY", "SECOND QUERY"}) {
        int sent = 0;
        for (const QByteArray& body : sim.logged("body"))
            sent += body.startsWith(text);
        EXPECT_EQ(sent, 1) << text.toStdString() << "; "
                           << anyProblem.texts().join("|").toStdString();
    }
    EXPECT_EQ(QDir(disk.file("outbox")).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

TEST_F(FullDisk, EverySmsIsStoredOnceWhenThereIsRoomAgain) {
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    constexpr int kSms = 3;
    twoCycles(kSms);
    auto t = db::Connection::open(QStringLiteral("t+"));
    const RoadOutcome out = RoadOutcome::of(*t, disk.path());
    EXPECT_EQ(out.readings, kSms) << out.describe().toStdString() << "; "
                                  << errors.join("|").toStdString();
    EXPECT_EQ(out.serials, kSms) << out.describe().toStdString();
    EXPECT_EQ(out.keptFiles, 0);
}

} // namespace
} // namespace tplus::test
