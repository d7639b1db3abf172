// A report that travels as e-mail: a real POP3 mailbox, the gateway's check
// cycle without modem, the real analyzer, the database and the desktop lists.
#include "analyzer_road.h"
#include "connection.h"
#include "history_model.h"
#include "logger_filters.h"
#include "mail_intake.h"
#include "pop3_test_server.h"
#include "qt_serial_port.h"

namespace tplus::test {
namespace {

using EndToEndMail = AnalyzerRoadOnBothEngines;

TEST_P(EndToEndMail, DataMailReachesTheDatabaseAndLeavesTheServer) {
    Pop3TestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    test::allowPlainLogin(dir.path());
    // The repeater's report behind the GPRS envelope, then an ordinary mail.
    server.addMessage(rawMail("**Dunmorel GPRS SMS Data**",
                              "GPRS0001+34600111222*0001_ABCDEFG"
                              "vesk0012,01,0004D2A06414004C080305140E"));
    server.addMessage(rawMail("Weekly note", "vesk but not for us"));

    gateway::CheckCycle cycle(gateway::QtSerialPort::factory(), fastTimings());
    gateway::MailIntake intake;
    cycle.setMailStep(&intake);
    gateway::GatewaySettings settings;
    settings.serial.portName = QStringLiteral("COM0");
    settings.mailbox = {server.hostAndPort(), server.user(), server.password()};
    ASSERT_TRUE(runOneCycle(cycle, settings));

    auto t = dir.open();
    ASSERT_TRUE(readingsArrive(*t, 1)) << "files left: " << filesLeft().toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();

    db::Query logger = t->query("SELECT referencia_gis, telefono, nserierep, estado FROM Tarvolin "
                                "WHERE nserie = 1234");
    ASSERT_EQ(logger.recordCount(), 1);
    EXPECT_EQ(logger.asText(0), "1234");
    EXPECT_EQ(logger.asText(1), "34600111222");
    EXPECT_EQ(logger.asInteger(2), 12);
    EXPECT_EQ(logger.asInteger(3), 1);
    EXPECT_EQ(desktop::allTarvolinReferences(*t), QStringList({"1234"}));
    desktop::HistoryModel history;
    history.load(*t, "1234");
    ASSERT_EQ(history.rows().size(), 1u);
    EXPECT_EQ(history.rows()[0], (desktop::HistoryModel::Row{"05/03/2008", "100", "20", "Leak"}));

    // The data e-mail is gone from the server, the ordinary one stays.
    const QList<QByteArray> left = server.messages();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().contains("Weekly note"));
}

TPLUS_ON_BOTH_ENGINES(EndToEndMail);

} // namespace
} // namespace tplus::test
