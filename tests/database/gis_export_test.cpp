// The GeoJSON for the utility's GIS: every logger with a position as a point
// in longitude, latitude order with its fields; those without one named.
#include "both_engines.h"
#include "gis_export.h"
#include "tplus_db_tool.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tplus::test {
namespace {

using GisExportTest = BothEngines;

// 5 March 2008 and 1 March 2008 as day numbers; the export runs on 10 March.
constexpr int k5March2008 = 39512;
constexpr int k1March2008 = 39508;
const QDate kToday(2008, 3, 10);

void addLogger(db::Connection& c, qint64 serial, const QString& reference, const QString& x,
               const QString& y, int repeater, const QVariant& estado, const QVariant& fecha) {
    ASSERT_TRUE(c.exec(
        "INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, nserierep, "
        "estado, nivel, dispersion, fecha) VALUES (?,?,?,?,?,?,?,?,?)",
        {serial, reference, x, y, repeater, estado, 40 + serial % 10, 7 + serial % 10, fecha}));
}

QJsonObject featureOf(const QJsonArray& features, const QString& reference) {
    for (const QJsonValue& f : features)
        if (f["properties"]["reference"].toString() == reference)
            return f.toObject();
    return {};
}

TEST_P(GisExportTest, EveryPlacedLoggerIsAPointWithItsFields) {
    // A point east of Greenwich and north of the equator, so that a swapped
    // axis order shows; a second west and south.
    addLogger(*c, 101, "Pump-A", "2.1734", "41.3851", 7001, 1, k5March2008);
    addLogger(*c, 102, "Valve B", "-58.3816", "-34.6037", 0, 0, k1March2008);
    addLogger(*c, 103, "NoPlace", "0", "0", 0, 0, k1March2008);
    addLogger(*c, 104, "Broken", "east", "41", 0, 3, k1March2008);
    addLogger(*c, 105, "OffTheMap", "200", "41", 0, 2, QVariant());

    const db::GisExport out = db::exportForGis(*c, kToday);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(out.geojson, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << out.geojson.toStdString();
    EXPECT_EQ(doc["type"].toString(), "FeatureCollection");
    EXPECT_FALSE(doc.object().contains("crs")) << "RFC 7946 has WGS 84 only, no crs member";
    const QJsonArray features = doc["features"].toArray();
    EXPECT_EQ(features.size(), 2);
    EXPECT_EQ(out.exported, 2);

    struct Expected {
        const char* reference;
        double longitude, latitude;
        qint64 serial, repeater;
        const char* state;
        qint64 level, spread;
        const char* day;
        qint64 daysSince;
    };
    const Expected cases[] = {
        {"Pump-A", 2.1734, 41.3851, 101, 7001, "leak", 41, 8, "2008-03-05", 5},
        {"Valve B", -58.3816, -34.6037, 102, 0, "no leak", 42, 9, "2008-03-01", 9},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.reference);
        const QJsonObject f = featureOf(features, e.reference);
        ASSERT_FALSE(f.isEmpty());
        EXPECT_EQ(f["type"].toString(), "Feature");
        EXPECT_EQ(f["geometry"]["type"].toString(), "Point");
        const QJsonArray xy = f["geometry"]["coordinates"].toArray();
        ASSERT_EQ(xy.size(), 2);
        EXPECT_DOUBLE_EQ(xy[0].toDouble(), e.longitude) << "longitude first";
        EXPECT_DOUBLE_EQ(xy[1].toDouble(), e.latitude);
        const QJsonObject p = f["properties"].toObject();
        EXPECT_EQ(p["serial"].toInteger(), e.serial);
        EXPECT_EQ(p["repeater"].toInteger(), e.repeater);
        EXPECT_EQ(p["state"].toString(), e.state);
        EXPECT_EQ(p["level"].toInteger(), e.level);
        EXPECT_EQ(p["spread"].toInteger(), e.spread);
        EXPECT_EQ(p["latestReading"].toString(), e.day);
        EXPECT_EQ(p["daysSince"].toInteger(), e.daysSince);
    }
    EXPECT_EQ(out.withoutPosition, QStringList({"Broken (serial 104)", "NoPlace (serial 103)",
                                                "OffTheMap (serial 105)"}));
}

TPLUS_ON_BOTH_ENGINES(GisExportTest);

TEST(StoredPosition, TakesOnlyRealPointsOfTheEarth) {
    struct Case {
        const char* x;
        const char* y;
        bool placed;
    };
    const Case cases[] = {
        {"-3.70379", "40.41678", true}, {"180", "-90", true},  {"0", "0", false},
        {"180.0001", "10", false},      {"10", "90.5", false}, {"", "10", false},
        {"1,5", "10", false},           {"nan", "10", false},  {"0", "51.47", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " " + c.y);
        EXPECT_EQ(db::storedPosition(c.x, c.y).has_value(), c.placed);
    }
}

TEST(GisExportCommand, WritesTheFileAndNamesTheLoggersLeftOut) {
    ProgramDir dir;
    {
        auto c = dir.open();
        addLogger(*c, 7, "Placed", "-3.7", "40.4", 0, 0, k5March2008);
        addLogger(*c, 8, "Unplaced", "0", "0", 0, 0, k5March2008);
    }
    const QString target = dir.file("loggers.geojson");
    const ToolRun run = tplusDb({"export-gis", "t+", target});
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("1 logger with a position written")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Unplaced (serial 8)")) << run.out.toStdString();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray features = QJsonDocument::fromJson(file.readAll())["features"].toArray();
    ASSERT_EQ(features.size(), 1);
    EXPECT_EQ(features[0]["properties"]["reference"].toString(), "Placed");

    const ToolRun missing = tplusDb({"export-gis", dir.file("none.mdb"), dir.file("x.geojson")});
    EXPECT_NE(missing.status, 0);
    EXPECT_TRUE(missing.out.contains("Nothing exported")) << missing.out.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("x.geojson")));
}

} // namespace
} // namespace tplus::test
