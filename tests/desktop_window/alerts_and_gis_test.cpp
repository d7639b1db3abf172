// The desktop manager's "Export for GIS" command and its list of the leak
// alerts sent.
#include "alert_list_model.h"
#include "alerts_sent_dialog.h"
#include "gis_export_command.h"
#include "leak_alerts.h"
#include "program_dir_fixture.h"
#include "screenshots.h"
#include "scripted_dialogs.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTableView>

#include <gtest/gtest.h>

namespace tplus::desktop {
namespace {

class AlertsAndGis : public ::testing::Test {
protected:
    void SetUp() override {
        c = dir.open();
        ASSERT_TRUE(c->exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, estado, "
                            "fecha) VALUES (1, 'Placed', '-3.7', '40.4', 1, 39512), (2, "
                            "'Unplaced', '0', '0', 0, 39512)"));
    }
    // An alert raised at that time; queued and mailed when given.
    void alert(const QString& reference, const QDateTime& raised, const QDateTime& queued,
               const QDateTime& mailed) {
        db::LeakAlert a;
        a.raisedAt = raised;
        a.serial = 1;
        a.reference = reference;
        a.sms = {"+34600111222", "600333444"};
        a.mail = {"crew@example.org"};
        db::recordLeakAlert(*c, a);
        const qint64 id = c->scalar("SELECT MAX(id) FROM leak_alerts").toLongLong();
        if (queued.isValid())
            db::markAlertQueued(*c, id, queued);
        if (mailed.isValid())
            db::markAlertMailed(*c, id, mailed);
    }

    test::ProgramDir dir;
    std::unique_ptr<db::Connection> c;
    ScriptedDialogs dialogs;
};

TEST_F(AlertsAndGis, ExportForGisWritesTheFileTheOperatorNames) {
    dialogs.fileAnswers = {dir.file("loggers")};
    EXPECT_EQ(exportForGis(*c, dialogs, QDate(2008, 3, 10)), dir.file("loggers.geojson"));
    EXPECT_EQ(dialogs.fileFilters, QStringList{"GeoJSON|*.geojson"});
    ASSERT_EQ(dialogs.notices.size(), 1);
    EXPECT_TRUE(dialogs.notices[0].contains("1 logger with a position written"));
    EXPECT_TRUE(dialogs.notices[0].contains("without a position, not in the file: Unplaced "
                                            "(serial 2)"))
        << dialogs.notices[0].toStdString();
    QFile file(dir.file("loggers.geojson"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray features = QJsonDocument::fromJson(file.readAll())["features"].toArray();
    ASSERT_EQ(features.size(), 1);
    EXPECT_EQ(features[0]["properties"]["state"].toString(), "leak");
    file.close();

    // An existing file is replaced only when the operator says so.
    ASSERT_TRUE(c->exec("UPDATE Tarvolin SET coordx = '1', coordy = '1'"));
    dialogs.fileAnswers = {dir.file("loggers.geojson")};
    dialogs.confirmAnswers = {false};
    EXPECT_TRUE(exportForGis(*c, dialogs, QDate(2008, 3, 10)).isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll())["features"].toArray().size(), 1);
    dialogs.fileAnswers = {QString()};
    EXPECT_TRUE(exportForGis(*c, dialogs, QDate(2008, 3, 10)).isEmpty()) << "cancelled";
}

TEST_F(AlertsAndGis, TheListShowsWhatWentNewestFirst) {
    const QDateTime t0(QDate(2008, 3, 5), QTime(8, 0));
    alert("Placed", t0, t0.addSecs(60), t0.addSecs(120));
    alert("Unplaced", t0.addDays(1), t0.addDays(1).addSecs(60), {});
    alert("Waiting", t0.addDays(2), {}, {}); // nothing went yet: not listed
    AlertListModel model;
    model.refill(*c);
    ASSERT_EQ(model.rowCount(), 2);
    struct Cell {
        int row;
        AlertListModel::Column column;
        const char* text;
    };
    const Cell cells[] = {
        {0, AlertListModel::Time, "2008-03-06 08:00"},
        {0, AlertListModel::Logger, "Unplaced (serial 1)"},
        {0, AlertListModel::SentTo,
         "SMS +34600111222, 600333444 at 2008-03-06 08:01; mail waiting"},
        {1, AlertListModel::SentTo,
         "SMS +34600111222, 600333444 at 2008-03-05 08:01; mail crew@example.org at 2008-03-05 "
         "08:02"},
    };
    for (const Cell& cell : cells)
        EXPECT_EQ(model.index(cell.row, cell.column).data().toString(), cell.text);
    EXPECT_EQ(model.headerData(AlertListModel::SentTo, Qt::Horizontal).toString(), "Sent to");

    AlertsSentDialog dialog(*c);
    EXPECT_EQ(dialog.windowTitle(), "Alerts sent");
    auto* table = dialog.findChild<QTableView*>("alertTable");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->model()->rowCount(), 2);
    alert("Later", t0.addDays(3), t0.addDays(3), {});
    dialog.refresh();
    EXPECT_EQ(table->model()->rowCount(), 3);
    dialog.show();
    tplus::test::keepScreenshot(dialog, "alerts-sent.png");

    ASSERT_TRUE(c->exec("DROP TABLE leak_alerts"));
    model.refill(*c);
    EXPECT_EQ(model.rowCount(), 0) << "a database not upgraded lists none";
}

} // namespace
} // namespace tplus::desktop
