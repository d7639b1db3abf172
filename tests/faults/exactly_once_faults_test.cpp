// The real gateway killed at each moment that matters to the files it
// makes, and at random moments over many cycles, then started again and
// drained: every reading, alarm, SMS and mail once.
#include "case_name.h"
#include "exactly_once_road.h"

#include <QtGlobal>

#include <iostream>
#include <random>

namespace tplus::test {
namespace {

using tplus::test::PrintTo;
using Kind = RoadItem::Kind;

struct KillWindow {
    const char* name;
    const char* faultPoint;
    bool byMail;
    bool withOutbox;
};

class KilledAtTheWindow : public ExactlyOnceRoad,
                          public ::testing::WithParamInterface<KillWindow> {};

TEST_P(KilledAtTheWindow, StartedAgainEachItemEndsOnce) {
    const KillWindow& c = GetParam();
    for (const Kind kind : {Kind::Alarm, Kind::Report, Kind::BadAlarm, Kind::Plain, Kind::Report})
        deliver(item(kind, c.byMail));
    if (c.withOutbox)
        queue({"FIRST QUERY", "SECOND QUERY"});
    writeModemIni("0");
    startGateway(c.faultPoint);
    ASSERT_TRUE(gateway.ended(60000))
        << c.faultPoint << " never reached; " << state().toStdString();
    drain();
    expectEachOnce();
}

INSTANTIATE_TEST_SUITE_P(
    At, KilledAtTheWindow,
    ::testing::Values(KillWindow{"sms_files_staged", "sorting.staged:1", false, false},
                      KillWindow{"sms_entry_recorded", "sorting.recorded:1", false, false},
                      KillWindow{"sms_alarm_file_visible", "sorting.published:1", false, false},
                      KillWindow{"sms_message_file_visible", "sorting.published:2", false, false},
                      KillWindow{"sms_history_recorded", "sorting.history_recorded:1", false,
                                 false},
                      KillWindow{"sms_after_a_deletion", "cycle.deleted:1", false, false},
                      KillWindow{"mail_entry_recorded", "sorting.recorded:2", true, false},
                      KillWindow{"mail_message_file_visible", "sorting.published:2", true, false},
                      KillWindow{"outbox_destination_sent", "outbox.destination:1", false, true}),
    [](const ::testing::TestParamInfo<KillWindow>& info) { return std::string(info.param.name); });

// Seeded: the seed is printed, and TPLUS_KILL_SEED replays it;
// TPLUS_KILL_ROUNDS makes the run longer.
TEST_F(ExactlyOnceRoad, RandomKillsOverTheWholeRoadLeaveEachItemOnce) {
    bool given = false;
    const unsigned seed = qEnvironmentVariableIsSet("TPLUS_KILL_SEED")
                              ? qEnvironmentVariable("TPLUS_KILL_SEED").toUInt(&given)
                              : std::random_device{}();
    int rounds = qEnvironmentVariableIntValue("TPLUS_KILL_ROUNDS");
    if (rounds <= 0)
        rounds = 3;
    std::cout << "kill seed " << seed << " over " << rounds << " rounds (TPLUS_KILL_SEED=" << seed
              << " replays it)" << std::endl;
    RecordProperty("kill_seed", std::to_string(seed));
    std::mt19937 random(seed);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* points[] = {"sorting.staged",           "sorting.recorded", "sorting.published",
                            "sorting.history_recorded", "cycle.deleted",    "outbox.destination"};
    const Kind kinds[] = {Kind::Report, Kind::Report, Kind::Alarm, Kind::BadAlarm, Kind::Plain};
    for (int round = 0; round < rounds; ++round) {
        for (int n = 2 + below(4); n > 0; --n)
            deliver(item(kinds[below(5)], below(3) == 0));
        if (below(2) == 0)
            queue({"QUERY " + QByteArray::number(round) + " A",
                   "QUERY " + QByteArray::number(round) + " B"});
        writeModemIni("1500");
        QByteArray point;
        const int delay = 300 + below(5000);
        if (below(5) < 3)
            point = QByteArray(points[below(6)]) + ':' + QByteArray::number(1 + below(3));
        std::cout << "round " << round << ": "
                  << (point.isEmpty() ? "killed after " + std::to_string(delay) + " ms"
                                      : "killed at " + point.toStdString())
                  << std::endl;
        startGateway(point);
        if (!gateway.ended(point.isEmpty() ? delay : 15000))
            gateway.kill();
    }
    drain();
    expectEachOnce();
}

} // namespace
} // namespace tplus::test
