// A modem that goes silent or drops its line at a chosen point of the check
// cycle: every SMS of the SIM ends in the database once, at the latest after
// the next cycle on a working modem.
#include "analyzer_road.h"
#include "case_name.h"
#include "fault_counts.h"
#include "modem_simulator.h"

namespace tplus::test {
namespace {

using tplus::test::PrintTo;

struct ModemFault {
    const char* name;
    QStringList simulatorOptions;
};

class ModemFaults : public AnalyzerRoad, public ::testing::WithParamInterface<ModemFault> {
protected:
    // One cycle that deletes what it sorted, waiting for the listing's end no
    // longer than its schedule, then the analyzer's pass to its end.
    void cycleAndAnalyzer(const QString& port) {
        gateway::CheckCycle cycle(gateway::QtSerialPort::factory(), fastTimings());
        gateway::GatewaySettings settings;
        settings.serial.portName = port;
        settings.deleteAfterProcessing = true;
        settings.waits.listingEndMs = 0;
        ASSERT_TRUE(runOneCycle(cycle, settings, 40000));
        ASSERT_TRUE(analyzerDone()) << filesLeft().toStdString();
    }
    bool analyzerDone() { return analyzerPassOver(dir.path()); }
    static int unread(const QList<tools::ModemSimulator::StoreEntry>& store) {
        int n = 0;
        for (const auto& entry : store)
            n += entry.status == "REC UNREAD";
        return n;
    }
};

TEST_P(ModemFaults, EverySmsIsStoredOnceAfterTheNextCycle) {
    constexpr int kSms = 5;
    QDir(dir.path()).mkpath("sim1");
    QDir(dir.path()).mkpath("sim2");
    tools::ModemSimulator faulty(dir.file("sim1"));
    ASSERT_TRUE(faulty.start(unreadReports(501, kSms), GetParam().simulatorOptions))
        << faulty.errorString().toStdString();
    cycleAndAnalyzer(faulty.devicePath());
    faulty.stop();
    const QList<tools::ModemSimulator::StoreEntry> left = faulty.store();

    // The same SIM in a modem that works.
    tools::ModemSimulator working(dir.file("sim2"));
    ASSERT_TRUE(working.start(left)) << working.errorString().toStdString();
    cycleAndAnalyzer(working.devicePath());
    working.stop();

    auto t = dir.open();
    const RoadOutcome out = RoadOutcome::of(*t, dir.path());
    EXPECT_EQ(out.readings, kSms) << out.describe().toStdString();
    EXPECT_EQ(out.serials, kSms) << out.describe().toStdString();
    EXPECT_EQ(out.keptFiles, 0) << filesLeft().toStdString();
    EXPECT_EQ(unread(working.store()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Line, ModemFaults,
    ::testing::Values( // Answers lost on the way back: the modem still marks what it lists read.
        ModemFault{"silent", {"--silent"}},
        ModemFault{"dropped_before_the_listing", {"--drop-after", "8"}},
        ModemFault{"dropped_after_two_entries", {"--drop-in-listing", "2"}},
        ModemFault{"dropped_at_the_first_deletion", {"--drop-after", "9"}}),
    [](const ::testing::TestParamInfo<ModemFault>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tplus::test
