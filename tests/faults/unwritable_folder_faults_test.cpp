// The gateway's folders unwritable while it sorts the SIM into message and
// alarm files and while it sends the outbox: nothing is deleted from the SIM
// that is not in a file, no queued SMS goes twice, the operator is told which
// folder or file, and once the folder is writable again the next cycle
// stores every report once and sends every queued SMS once.
#include "analyzer_road.h"
#include "fault_counts.h"
#include "modem_line.h"
#include "modem_simulator.h"
#include "outbox_queue.h"
#include "outbox_sender.h"
#include "program_start.h"
#include "unwritable_path.h"

#include <QTimer>

#include <optional>

namespace tplus::test {
namespace {

const QByteArray kAlarm = "12:34 Ch \"000000000000000002050000070508\"";

class UnwritableFolder : public AnalyzerRoad {
protected:
    void SetUp() override {
        AnalyzerRoad::SetUp();
        QDir(dir.path()).mkpath("alarms");
        QDir(dir.path()).mkpath("outbox");
        QDir(dir.path()).mkpath("failed");
    }
    // Times a queued text went to the modem.
    int timesSent(const QByteArray& text) const {
        int sent = 0;
        for (const QByteArray& body : sim.logged("body"))
            sent += body.startsWith(text);
        return sent;
    }
    QStringList filesIn(const QString& folder) const {
        return QDir(dir.file(folder)).entryList(QDir::Files | QDir::Hidden);
    }
    bool errorNames(const QString& path) const {
        return errors.join('\n').contains(QDir::toNativeSeparators(path));
    }
    std::string told() const { return errors.join(" | ").toStdString(); }
    int storedReadings() {
        auto t = dir.open();
        return t->scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt();
    }

    tools::ModemSimulator sim{dir.file("sim")};
    ExpectedProblems anyProblem; // the folder is told; the test counts instead
};

// One cycle on the simulator that deletes what it sorted, then the
// analyzer's pass to its end.
class SortingIntoUnwritableFolder : public UnwritableFolder,
                                    public ::testing::WithParamInterface<const char*> {
protected:
    void cycleAndAnalyzer() {
        gateway::CheckCycle cycle(gateway::QtSerialPort::factory(), fastTimings());
        QObject::connect(&cycle, &gateway::CheckCycle::cycleReported,
                         [this](const gateway::CheckCycle::CycleReport& report) {
                             reported.add(report.counts);
                         });
        gateway::GatewaySettings settings;
        settings.serial.portName = sim.devicePath();
        settings.deleteAfterProcessing = true;
        settings.alarmDirectory = dir.file("alarms") + "/";
        bool analyzerStarted = false;
        setProgramStarter([&](const ProgramStartRequest& request) {
            analyzerStarted = analyzerStarted || request.name == "vesk.exe";
            return startTheBuildsAnalyzer(request);
        });
        const bool finished = runOneCycle(cycle, settings, 60000);
        setProgramStarter({});
        ASSERT_TRUE(finished);
        // A pass stopped by a file it could not write starts nothing: what
        // it wrote waits for the next cycle's analyzer.
        if (!analyzerStarted)
            return;
        ASSERT_TRUE(analyzerPassOver(dir.path())) << filesLeft().toStdString();
    }
    gateway::CycleCounts reported; // of every cycle so far
};

// The parameter is the folder made unwritable for the first cycle: the
// program folder (message files, the sorted ledger, the kept entries) or the
// alarm folder.
TEST_P(SortingIntoUnwritableFolder, EveryReportAndAlarmEndsInAFileOnceWritable) {
    constexpr int kReports = 3;
    QList<tools::ModemSimulator::StoreEntry> store = unreadReports(901, kReports);
    // An alarm second, so that a pass stopped by the alarm folder stops in the middle.
    for (int i = 1; i < kReports; ++i)
        ++store[i].index;
    store.insert(1, {2, "REC UNREAD", "+34600000012", "08/05/07,08:41:00+08", kAlarm});
    ASSERT_TRUE(sim.start(store)) << sim.errorString().toStdString();

    const QString folder = QString::fromLatin1(GetParam()).isEmpty()
                               ? dir.path()
                               : dir.file(QString::fromLatin1(GetParam()));
    UnwritablePath unwritable(folder);
    ASSERT_TRUE(unwritable.made()) << unwritable.why().toStdString();
    cycleAndAnalyzer();
    unwritable.release();
    EXPECT_TRUE(errorNames(folder)) << told();
    // Deleted from the SIM only what is in a file, or kept in one.
    const int onSim = static_cast<int>(sim.store().size());
    const int inFiles = static_cast<int>(filesIn("alarms").size()) + storedReadings() +
                        (QFileInfo::exists(dir.file("pendientes.txt")) ? 1 : 0);
    EXPECT_GT(onSim + inFiles, 0);
    if (folder == dir.path()) {
        EXPECT_EQ(onSim, kReports + 1) << "deleted from the SIM without a file";
    }
    // The cycle counts the files it wrote before it stopped.
    EXPECT_EQ(reported.messageFiles,
              QDir(dir.path()).entryList({"*.vesk"}, QDir::Files).size() + storedReadings());

    cycleAndAnalyzer();
    auto t = dir.open();
    const RoadOutcome out = RoadOutcome::of(*t, dir.path());
    EXPECT_EQ(out.readings, kReports) << out.describe().toStdString() << "; " << told();
    EXPECT_EQ(out.serials, kReports) << out.describe().toStdString();
    EXPECT_EQ(out.keptFiles, 0) << filesLeft().toStdString();
    EXPECT_EQ(filesIn("alarms").size(), 1) << filesIn("alarms").join(",").toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("pendientes.txt")));
    EXPECT_EQ(sim.store().size(), 0);
    EXPECT_EQ(reported.messageFiles, kReports);
    EXPECT_EQ(reported.alarmFiles, 1);
}

INSTANTIATE_TEST_SUITE_P(Folder, SortingIntoUnwritableFolder, ::testing::Values("", "alarms"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? info.param : "program_folder");
                         });

// The outbox sent through the simulator's modem, send after send.
class OutboxInUnwritableFolder : public UnwritableFolder {
protected:
    void SetUp() override {
        UnwritableFolder::SetUp();
        sender.setQueue(gateway::OutboxQueue(dir.file("outbox")));
        sender.setTiming({2000});
    }
    void queue(const QByteArray& lines) {
        QFile file(dir.file("outbox/queue.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
    }
    void send() {
        sender.refreshOutbox();
        sender.sendOutbox();
    }

    gateway::GatewaySettings settings() const {
        gateway::GatewaySettings s;
        s.serial.portName = sim.devicePath();
        s.waits.confirmationMs = 5000;
        return s;
    }
    gateway::ModemLine line{gateway::QtSerialPort::factory()};
    gateway::OutboxSender sender{line, [this] { return settings(); }};
};

// An outbox that cannot be claimed sends nothing; writable, it sends each once.
TEST_F(OutboxInUnwritableFolder, NothingGoesUntilTheFileCanBeClaimed) {
    queue("600000012;FIRST QUERY\r\n600000012;SECOND QUERY\r\n");
    ASSERT_TRUE(sim.start({})) << sim.errorString().toStdString();
    UnwritablePath unwritable(dir.file("outbox"));
    ASSERT_TRUE(unwritable.made()) << unwritable.why().toStdString();
    send();
    EXPECT_EQ(sim.logged("body").size(), 0);
    EXPECT_TRUE(errorNames(dir.file("outbox/queue.txt"))) << told();
    unwritable.release();
    send();
    EXPECT_EQ(timesSent("FIRST QUERY"), 1) << told();
    EXPECT_EQ(timesSent("SECOND QUERY"), 1) << told();
    EXPECT_EQ(filesIn("outbox"), QStringList{});
}

// A line that cannot be sent stays in the outbox while the failed folder
// refuses it; the others go once, and it moves there once the folder takes it.
TEST_F(OutboxInUnwritableFolder, AnUnsendableLineWaitsForTheFailedFolder) {
    queue("600000012;FIRST QUERY\r\n6000\"0012;BAD NUMBER\r\n600000012;SECOND QUERY\r\n");
    ASSERT_TRUE(sim.start({})) << sim.errorString().toStdString();
    UnwritablePath unwritable(dir.file("failed"));
    ASSERT_TRUE(unwritable.made()) << unwritable.why().toStdString();
    send();
    EXPECT_TRUE(errorNames(dir.file("failed"))) << told();
    EXPECT_EQ(filesIn("outbox").size(), 1) << filesIn("outbox").join(",").toStdString();
    unwritable.release();
    send();
    EXPECT_EQ(timesSent("FIRST QUERY"), 1) << told();
    EXPECT_EQ(timesSent("SECOND QUERY"), 1) << told();
    EXPECT_EQ(sim.logged("body").size(), 2);
    EXPECT_EQ(filesIn("outbox"), QStringList{});
    ASSERT_EQ(filesIn("failed").size(), 1);
    QFile failed(dir.file("failed/" + filesIn("failed").first()));
    ASSERT_TRUE(failed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(failed.readAll().startsWith("6000\"0012;BAD NUMBER"));
}

// The outbox becomes unwritable while the modem holds a text: confirmed, it
// cannot leave its file (rewritten with the line after it, or deleted when it
// was the last). Sends meanwhile give it no second time and do not call it
// unconfirmed; writable again, the file goes and the rest is sent once.
class SendCutByUnwritableOutbox : public OutboxInUnwritableFolder,
                                  public ::testing::WithParamInterface<bool> {};

TEST_P(SendCutByUnwritableOutbox, ASentLineThatCannotLeaveItsFileIsNotSentAgain) {
    const bool lineAfter = GetParam();
    queue(lineAfter ? "600000012;FIRST QUERY\r\n600000012;SECOND QUERY\r\n"
                    : "600000012;FIRST QUERY\r\n");
    ASSERT_TRUE(sim.start({}, {"--cmgs-delay", "1500"})) << sim.errorString().toStdString();
    std::optional<UnwritablePath> unwritable;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!unwritable && !sim.logged("body").isEmpty())
            unwritable.emplace(dir.file("outbox"));
    });
    watch.start(20);
    send();
    watch.stop();
    ASSERT_TRUE(unwritable && unwritable->made());
    EXPECT_TRUE(errorNames(dir.file("outbox/.sending.queue.txt"))) << told();
    send();
    send();
    EXPECT_EQ(timesSent("FIRST QUERY"), 1) << told();
    EXPECT_EQ(timesSent("SECOND QUERY"), 0) << told();
    unwritable->release();
    send();
    EXPECT_EQ(timesSent("FIRST QUERY"), 1) << told();
    EXPECT_EQ(timesSent("SECOND QUERY"), lineAfter ? 1 : 0) << told();
    EXPECT_EQ(filesIn("outbox"), QStringList{});
    EXPECT_EQ(filesIn("failed"), QStringList{}) << "a confirmed line called unconfirmed";
}

INSTANTIATE_TEST_SUITE_P(File, SendCutByUnwritableOutbox, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "rewritten" : "deleted");
                         });

} // namespace
} // namespace tplus::test
