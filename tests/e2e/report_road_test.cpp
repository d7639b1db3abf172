// The road of a logger report through every program: an SMS on the modem
// and an e-mail in the mailbox, one check cycle, the message files, the real
// analyzer, the database, the desktop lists, "Go to Map" in the real desktop
// manager, the history graph's pages and the patrol report's PDF.
#include "analyzer_road.h"
#include "chart_pages.h"
#include "connection.h"
#include "logger_filters.h"
#include "mail_intake.h"
#include "markers_file.h"
#include "modem_simulator.h"
#include "page_settings.h"
#include "pop3_test_server.h"
#include "qt_serial_port.h"
#include "report_fixture.h"

#include <QImage>
#include <QProcess>

namespace tplus::test {
namespace {

using desktop::test::pdfImageSizes;
using desktop::test::pdfText;

QStringList fileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {"<missing " + path + ">"};
    return QString::fromLatin1(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
}

// The line of a reference in the report's text, from the reference on.
QString reportRow(const QString& text, const QString& reference) {
    for (const QString& line : text.split('\n'))
        if (line.contains(reference))
            return line.simplified();
    return {};
}

class ReportRoad : public AnalyzerRoadOnBothEngines {
protected:
    // "Plaza" is placed on the map with a month of readings before the
    // road, from 31 January to 1 March 2008 (day numbers 39478 to 39508).
    void placePlaza(db::Connection& t) {
        ASSERT_TRUE(t.exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, "
                           "nserierep, estado, nivel, dispersion, fecha) VALUES "
                           "(1234, 'Plaza', '2.1699', '41.3879', 12, 0, 11, 2, 39508)"));
        for (int day = 39478; day <= 39508; ++day)
            ASSERT_TRUE(t.exec(QStringLiteral("INSERT INTO Recepcion_Tplus (DT, nserie, "
                                              "referencia_gis, nivel, dispersion, estado, fecha) "
                                              "VALUES (%1, 1234, 'Plaza', %2, 3, 0, %1)")
                                   .arg(day)
                                   .arg(10 + day % 7)));
    }

    // The real desktop manager opened on the map; false when the map's
    // picture for the reports did not come.
    bool openMapInDesktop(QString& errors) {
        QProcess tarvolin;
        tarvolin.start(QStringLiteral(TPLUS_BIN_DIR "/tarvolin"), {"x", "open"});
        if (!tarvolin.waitForStarted(30000))
            return false;
        const bool shot =
            waitUntil([&] { return !QImage(dir.file("UltPat.bmp"), "BMP").isNull(); }, 60000, 100);
        errors = QString::fromLocal8Bit(tarvolin.readAllStandardError());
        tarvolin.kill();
        tarvolin.waitForFinished(10000);
        return shot;
    }
};

TEST_P(ReportRoad, SmsAndMailReachListsMapHistoryPagesAndThePatrolReport) {
    {
        auto t = dir.open();
        placePlaza(*t);
    }
    dir.writeLines("pages.ini", {"tiles="}); // no online tiles from a test
    // Repeater 0012 by SMS: Plaza (1234) leaking on 5 March 2008, level 100,
    // spread 20; logger 4080073, new, without leak on 6 March, 50 and 10.
    tools::ModemSimulator sim(dir.file("sim"));
    ASSERT_TRUE(sim.start({{1, "REC UNREAD", "+34600000012", "08/03/06,09:40:12+04",
                            "vesk0012,02,0004D2A06414004C080305140E,0041C900320A3E4C080306091E"}}))
        << sim.errorString().toStdString();
    // Repeater 0034 by GPRS mail: logger 5100001 (4DD1E1), new, 30 and 5 on
    // 6 March; and a mail that is not a report.
    Pop3TestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    test::allowPlainLogin(dir.path());
    server.addMessage(rawMail("**Dunmorel GPRS SMS Data**",
                              "GPRS0001+34600000034*0001_ABCDEFG"
                              "vesk0034,01,00D1E1001E054D4C0803060A00"));
    server.addMessage(rawMail("Weekly note", "nothing for the analyzer"));

    gateway::CheckCycle cycle(gateway::QtSerialPort::factory(), fastTimings());
    gateway::MailIntake intake;
    cycle.setMailStep(&intake);
    gateway::GatewaySettings settings;
    settings.serial.portName = sim.devicePath();
    settings.mailbox = {server.hostAndPort(), server.user(), server.password()};
    ASSERT_TRUE(runOneCycle(cycle, settings, 40000));

    // The cycle's history holds both texts, each in a file of its own, in
    // the order of their time-stamp names; the analyzer took every message file.
    const QStringList histo =
        QDir(dir.file("histo")).entryList({"histo*.txt"}, QDir::Files, QDir::Name);
    ASSERT_EQ(histo.size(), 2);
    QStringList history;
    for (const QString& name : histo)
        history += fileLines(dir.file("histo/" + name));
    ASSERT_EQ(history.size(), 4) << history.join("|").toStdString();
    EXPECT_TRUE(history[1].startsWith("vesk0012,02,")) << history[1].toStdString();
    EXPECT_TRUE(history[3].contains("vesk0034,01,")) << history[3].toStdString();
    auto t = dir.open();
    ASSERT_TRUE(readingsArrive(*t, 31 + 3)) << "files left: " << filesLeft().toStdString();
    ASSERT_TRUE(waitUntil([&] { return QDir(dir.path()).entryList({"*.vesk"}).isEmpty(); }, 10000))
        << filesLeft().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file("rejected")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
    ASSERT_EQ(server.messages().size(), 1) << "only the data mail leaves the server";
    EXPECT_TRUE(server.messages().first().contains("Weekly note"));

    // The desktop lists.
    QStringList all = desktop::allTarvolinReferences(*t);
    all.sort();
    EXPECT_EQ(all, QStringList({"4080073", "5100001", "Plaza"}));
    // A leaking logger with a repeater is listed twice by "Leak".
    QStringList leak = desktop::leakReferences(*t);
    leak.removeDuplicates();
    EXPECT_EQ(leak, QStringList({"Plaza"}));

    // "Go to Map" in the real program: every listed logger is a marker, the
    // placed one last with its position and its latest values.
    QString desktopErrors;
    ASSERT_TRUE(openMapInDesktop(desktopErrors)) << desktopErrors.toStdString();
    const QStringList markers = fileLines(dir.file(desktop::kMarkersFileName));
    ASSERT_EQ(markers.size(), 5) << markers.join("\n").toStdString();
    EXPECT_EQ(markers.first(), "<markers>");
    EXPECT_EQ(markers.last(), "</markers>");
    const QStringList unplaced = markers.mid(1, 2);
    EXPECT_TRUE(unplaced.contains(
        " <marker lat=\"0\" lng=\"0\" label=\"4080073\" icontype=\"0\" html=\"Date: "
        "06/03/2008&lt;br&gt;Level = 50&lt;br&gt;Spread = 10\" />"))
        << unplaced.join("\n").toStdString();
    EXPECT_TRUE(unplaced.contains(
        " <marker lat=\"0\" lng=\"0\" label=\"5100001\" icontype=\"0\" html=\"Date: "
        "06/03/2008&lt;br&gt;Level = 30&lt;br&gt;Spread = 5\" />"))
        << unplaced.join("\n").toStdString();
    EXPECT_EQ(markers[3],
              " <marker lat=\"41.3879\" lng=\"2.1699\" label=\"Plaza\" icontype=\"1\" html=\"Date: "
              "05/03/2008&lt;br&gt;Level = 100&lt;br&gt;Spread = 20\" />");

    // The history graph of Plaza: 32 readings, pages of 30 and 2, the new one last.
    const std::vector<desktop::ChartReading> readings = desktop::historyReadings(*t, "Plaza");
    ASSERT_EQ(readings.size(), 32u);
    EXPECT_EQ(readings.back().day, QDate(2008, 3, 5));
    EXPECT_EQ(readings.back().nivel, "100");
    const QStringList pages = desktop::writeChartPages(
        dir.path(), readings, QString::fromLatin1(desktop::kDefaultChartBase));
    EXPECT_EQ(pages, QStringList({dir.file(desktop::chartPageName(1)),
                                  dir.file(desktop::chartPageName(2))}));
    EXPECT_EQ(desktop::chartPageReadings(readings).back().size(), 2u);

    // The patrol report of the fixed database, with the map's picture.
    t.reset();
    const QString pdf = dir.file("patrol.pdf");
    QProcess report;
    report.start(QStringLiteral(TPLUS_BIN_DIR "/tplus-report"), {"--pdf", pdf});
    ASSERT_TRUE(report.waitForFinished(60000));
    ASSERT_EQ(report.exitCode(), 0) << report.readAllStandardError().toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(reportRow(text, "Plaza").contains("Leak"));
    EXPECT_FALSE(reportRow(text, "Plaza").contains("Not Leak"));
    EXPECT_TRUE(reportRow(text, "4080073").contains("Not Leak")) << text.toStdString();
    EXPECT_TRUE(reportRow(text, "5100001").contains("Not Leak")) << text.toStdString();
    EXPECT_FALSE(pdfImageSizes(pdf).isEmpty()) << "the map's picture is in the report";
}

TPLUS_ON_BOTH_ENGINES(ReportRoad);

} // namespace
} // namespace tplus::test
