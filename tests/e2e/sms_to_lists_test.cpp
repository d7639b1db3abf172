// The whole road of a repeater's report: an SMS on the modem, the gateway's
// check cycle, the real analyzer, the database, and the desktop manager's
// lists and history grid.
#include "analyzer_road.h"
#include "connection.h"
#include "history_model.h"
#include "logger_filters.h"
#include "modem_simulator.h"

namespace tplus::test {
namespace {

using EndToEndLists = AnalyzerRoadOnBothEngines;

TEST_P(EndToEndLists, RepeaterReportReachesTheDesktopListsAndHistory) {
    // Repeater 0012 with two records: logger 1234 leaking on 5 March 2008
    // (level 100, spread 20) and logger 4080073 without leak on 6 March
    // (level 50, spread 10).
    const QByteArray report = "vesk0012,02,0004D2A06414004C080305140E"
                              ",0041C900320A3E4C080306091E";
    tools::ModemSimulator sim(dir.file("sim"));
    ASSERT_TRUE(sim.start({{1, "REC UNREAD", "+34600000007", "08/05/07,08:40:12+08", report}}))
        << sim.errorString().toStdString();

    ASSERT_TRUE(runOneCycleOnPort(sim.devicePath()));

    auto t = dir.open();
    ASSERT_TRUE(readingsArrive(*t, 2)) << "files left: " << filesLeft().toStdString();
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
}

TPLUS_ON_BOTH_ENGINES(EndToEndLists);

} // namespace
} // namespace tplus::test
