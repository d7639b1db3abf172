// The real gateway killed at each moment that matters to the files it
// makes, and at random moments over many cycles, then started again and
// drained: every reading, alarm, SMS and mail once.
#include "case_name.h"
#include "exactly_once_road.h"
#include "unwritable_path.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtGlobal>

#include <iostream>
#include <optional>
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
    bool kept = false; // the items wait in pendientes.txt
    // "histo" unwritable: the pass stops at its first entry and keeps them
    // all in pendientes.txt; the folder is writable again for the restart.
    bool passStops = false;
};

// An analyzer's fault point leaves the gateway running: the window is over
// once the analyzer was killed after storing something.
bool windowOver(RoadSite& site, const char* point) {
    if (!QByteArray(point).startsWith("analyzer"))
        return site.gateway.ended(60000);
    return waitUntil(
        [&] {
            auto t = site.dir->open();
            // Killed, not ended: its lock file stays.
            return t->scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt() > 0 &&
                   !site.analyzerRunning() && QFileInfo::exists(site.dir->file("vesk.lock"));
        },
        60000, 50);
}

class KilledAtTheWindow : public ExactlyOnceRoad,
                          public ::testing::WithParamInterface<KillWindow> {};

TEST_P(KilledAtTheWindow, StartedAgainEachItemEndsOnce) {
    const KillWindow& c = GetParam();
    QList<RoadItem> items;
    for (const Kind kind : {Kind::Alarm, Kind::Report, Kind::BadAlarm, Kind::Plain, Kind::Report})
        items << item(kind, c.byMail);
    if (c.kept)
        site().keep(items);
    else
        for (const RoadItem& it : items)
            deliver(it);
    if (c.withOutbox)
        queue({"FIRST QUERY", "SECOND QUERY"});
    writeModemIni("0");
    std::optional<UnwritablePath> histo;
    if (c.passStops) {
        histo.emplace(site().dir->file("histo"));
        ASSERT_TRUE(histo->made()) << histo->why().toStdString();
    }
    startGateway(c.faultPoint);
    ASSERT_TRUE(windowOver(site(), c.faultPoint))
        << c.faultPoint << " never reached; " << state().toStdString();
    site().gateway.kill();
    histo.reset();
    drain();
    expectEachOnce();
}

INSTANTIATE_TEST_SUITE_P(
    At, KilledAtTheWindow,
    ::testing::Values(
        KillWindow{"sms_files_staged", "sorting.staged:1", false, false},
        KillWindow{"sms_entry_recorded", "sorting.recorded:1", false, false},
        KillWindow{"sms_alarm_file_visible", "sorting.published:1", false, false},
        KillWindow{"sms_message_file_visible", "sorting.published:2", false, false},
        // After every entry's files, where the history used to be written.
        KillWindow{"sms_every_entry_sorted", "sorting.all_sorted:1", false, false},
        KillWindow{"sms_after_a_deletion", "cycle.deleted:1", false, false},
        KillWindow{"mail_entry_recorded", "sorting.recorded:2", true, false},
        KillWindow{"mail_message_file_visible", "sorting.published:2", true, false},
        KillWindow{"mail_every_entry_sorted", "sorting.all_sorted:1", true, false},
        KillWindow{"kept_entry_recorded", "sorting.recorded:2", false, false, true},
        KillWindow{"kept_message_file_visible", "sorting.published:2", false, false, true},
        KillWindow{"kept_every_entry_sorted", "sorting.all_sorted:1", false, false, true},
        // Kept, and the gateway killed before the mail step records the ids.
        KillWindow{"sms_kept_by_a_stopped_pass", "sorting.kept:1", false, false, false, true},
        KillWindow{"mail_kept_by_a_stopped_pass", "sorting.kept:1", true, false, false, true},
        KillWindow{"analyzer_after_a_commit", "analyzer.committed:1", false, false},
        KillWindow{"outbox_destination_sent", "outbox.destination:1", false, true}),
    [](const ::testing::TestParamInfo<KillWindow>& info) { return std::string(info.param.name); });

// Seeded: the seed is printed, and TPLUS_KILL_SEED replays it;
// TPLUS_KILL_ROUNDS makes the run longer. Each round kills each gateway at
// its own moment.
struct RandomKills {
    explicit RandomKills(int defaultRounds) {
        bool given = false;
        seed = qEnvironmentVariableIsSet("TPLUS_KILL_SEED")
                   ? qEnvironmentVariable("TPLUS_KILL_SEED").toUInt(&given)
                   : std::random_device{}();
        rounds = qEnvironmentVariableIntValue("TPLUS_KILL_ROUNDS");
        if (rounds <= 0)
            rounds = defaultRounds;
        std::cout << "kill seed " << seed << " over " << rounds
                  << " rounds (TPLUS_KILL_SEED=" << seed << " replays it)" << std::endl;
        ::testing::Test::RecordProperty("kill_seed", std::to_string(seed));
        random.seed(seed);
    }
    int below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
    // Started at a fault point (the gateway's or the analyzer's), or killed
    // after a time; the analyzer it started killed at a moment of its own,
    // or with the gateway; ended either way.
    // analyzerOdds: the analyzer is killed at a moment of its own once in
    // that many rounds.
    // gatewayPoints: false kills the gateway only after a time, long enough
    // for its cycle to start the analyzer.
    void run(RoadSite& site, const QString& name, int analyzerOdds = 3, bool gatewayPoints = true) {
        static const char* points[] = {
            "sorting.staged", "sorting.recorded",   "sorting.published", "sorting.all_sorted",
            "cycle.deleted",  "outbox.destination", "analyzer.committed"};
        QByteArray point;
        const int delay = gatewayPoints ? 300 + below(5000) : 3000 + below(5000);
        if (gatewayPoints && below(5) < 3)
            point = QByteArray(points[below(7)]) + ':' + QByteArray::number(1 + below(3));
        int analyzerAt = below(analyzerOdds) == 0 ? 200 + below(5000) : -1;
        if (point.isEmpty() && below(4) == 0)
            analyzerAt = delay; // both at once
        std::cout << name.toStdString() << ": "
                  << (point.isEmpty() ? "killed after " + std::to_string(delay) + " ms"
                                      : "killed at " + point.toStdString())
                  << (analyzerAt < 0 ? std::string()
                                     : ", the analyzer after " + std::to_string(analyzerAt) + " ms")
                  << std::endl;
        site.writeModemIni("1500");
        site.startGateway(point);
        // A point of the analyzer's leaves the gateway running.
        const int bound = point.isEmpty() ? delay : point.startsWith("analyzer") ? 8000 : 15000;
        QElapsedTimer clock;
        clock.start();
        // The analyzer outlives a killed gateway: its moment may come after;
        // one that has not started yet at its moment is killed once it runs.
        bool gatewayOver = false;
        while (!gatewayOver || (analyzerAt >= 0 && clock.elapsed() < analyzerAt + 8000)) {
            if (!gatewayOver && (site.gateway.ended(20) || clock.elapsed() >= bound)) {
                site.gateway.kill();
                gatewayOver = true;
            }
            if (analyzerAt >= 0 && clock.elapsed() >= analyzerAt && killAnalyzer(site, clock))
                analyzerAt = -1;
            QThread::msleep(gatewayOver ? 20 : 0);
        }
    }
    static bool killAnalyzer(RoadSite& site, const QElapsedTimer& clock) {
        if (!site.killAnalyzer())
            return false; // not started yet, or over
        std::cout << "  the analyzer killed at " << clock.elapsed() << " ms" << std::endl;
        return true;
    }

    unsigned seed = 0;
    int rounds = 0;
    std::mt19937 random;
};

TEST_F(ExactlyOnceRoad, RandomKillsOverTheWholeRoadLeaveEachItemOnce) {
    RandomKills kills(3);
    const Kind kinds[] = {Kind::Report, Kind::Report, Kind::Alarm, Kind::BadAlarm, Kind::Plain};
    for (int round = 0; round < kills.rounds; ++round) {
        for (int n = 2 + kills.below(4); n > 0; --n)
            deliver(item(kinds[kills.below(5)], kills.below(3) == 0));
        if (kills.below(2) == 0)
            queue({"QUERY " + QByteArray::number(round) + " A",
                   "QUERY " + QByteArray::number(round) + " B"});
        kills.run(site(), QStringLiteral("round %1").arg(round));
    }
    drain();
    expectEachOnce();
}

// The same road while another program holds the database's write lock
// (BEGIN IMMEDIATE) for 1 to 5 s each round, the analyzer killed every
// round, during or after the hold.
TEST_F(ExactlyOnceRoad, RandomKillsWhileTheDatabaseIsHeldLeaveEachItemOnce) {
    RandomKills kills(2);
    const Kind kinds[] = {Kind::Report, Kind::Report, Kind::Alarm, Kind::Plain};
    for (int round = 0; round < kills.rounds; ++round) {
        for (int n = 2 + kills.below(3); n > 0; --n)
            deliver(item(kinds[kills.below(4)], kills.below(3) == 0));
        QProcess holder;
        const int seconds = 1 + kills.below(5);
        std::cout << "round " << round << ": the database held for " << seconds << " s"
                  << std::endl;
        ASSERT_TRUE(holdDatabaseLock(holder, site().dir->file("t+.mdb"), seconds, "IMMEDIATE"))
            << holder.readAllStandardError().toStdString();
        kills.run(site(), QStringLiteral("round %1").arg(round), 1, false);
        ASSERT_TRUE(holder.waitForFinished(20000));
    }
    drain();
    expectEachOnce();
}

// Two program directories, two modems, two mailboxes, two analyzers on one
// PostgreSQL database, reporting the same loggers, each gateway killed at
// random: every reading once, each alarm once, no SMS twice.
class TwoGatewaysOnOneServer : public ExactlyOnceRoad {
protected:
    void SetUp() override {
        addSite(Engine::Postgresql);
        addSite(Engine::Postgresql);
    }
};

TEST_F(TwoGatewaysOnOneServer, KilledAtRandomLeaveEachItemOnce) {
    RandomKills kills(2);
    const Kind kinds[] = {Kind::Alarm, Kind::BadAlarm, Kind::Plain};
    for (int round = 0; round < kills.rounds; ++round) {
        for (int n = 1 + kills.below(3); n > 0; --n) {
            // One logger through both: two readings, told apart by level.
            const int serial = nextSerial++;
            const int level = 20 + 2 * round;
            site(0).deliver(item(Kind::Report, kills.below(3) == 0, serial, level));
            site(1).deliver(item(Kind::Report, kills.below(3) == 0, serial, level + 1));
        }
        for (int s = 0; s < 2; ++s) {
            site(s).deliver(item(kinds[kills.below(3)], kills.below(3) == 0));
            if (kills.below(2) == 0)
                site(s).queue({"QUERY " + QByteArray::number(s) + QByteArray::number(round)});
        }
        for (int s = 0; s < 2; ++s)
            kills.run(site(s), QStringLiteral("round %1, gateway %2").arg(round).arg(s));
    }
    drain();
    expectEachOnce();
}

} // namespace
} // namespace tplus::test
