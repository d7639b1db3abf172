// A logger report held by the modem travels through the gateway's cycle and
// the real analyzer into the database.
#include "analyzer_road.h"
#include "connection.h"
#include "modem_simulator.h"

namespace tplus::test {
namespace {

using EndToEndSms = AnalyzerRoadOnBothEngines;

TEST_P(EndToEndSms, ReportSmsBecomesALoggerAndItsReading) {
    dir.writeLines("vesk.ini", {"unused", "1", "unused", ""});

    // Repeater 0012, one record of logger 0x0004D2 (1234): status A0,
    // level 0x64, spread 0x14, read 5 March 2008 20:14.
    const QByteArray report = "vesk0012,01,0004D2A0641400"
                              "4C080305140E";
    tools::ModemSimulator sim(dir.file("sim"));
    ASSERT_TRUE(sim.start({{1, "REC UNREAD", "+34600000007", "08/05/07,08:40:12+08", report}}))
        << sim.errorString().toStdString();

    ASSERT_TRUE(runOneCycleOnPort(sim.devicePath(), 15000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();

    auto db = dir.open();
    const auto readings = [&] {
        return db->scalar("SELECT COUNT(*) FROM Recepcion_Tplus WHERE nserie = 1234").toInt();
    };
    ASSERT_TRUE(waitUntil([&] { return readings() > 0; }, 30000))
        << "the analyzer stored no reading; files: " << filesLeft().toStdString();
    EXPECT_EQ(readings(), 1);
    db::Query logger =
        db->query("SELECT referencia_gis, telefono FROM Tarvolin WHERE nserie = 1234");
    ASSERT_EQ(logger.recordCount(), 1);
    EXPECT_EQ(logger.asText(0), "1234");
    EXPECT_TRUE(logger.asText(1).contains("34600000007")) << logger.asText(1).toStdString();
    EXPECT_TRUE(waitUntil([&] { return QDir(dir.path()).entryList({"*.vesk"}).isEmpty(); }, 10000))
        << "the analyzer deletes the message file";
    EXPECT_EQ(sim.store().value(0).status, "REC READ");
}

TPLUS_ON_BOTH_ENGINES(EndToEndSms);

} // namespace
} // namespace tplus::test
