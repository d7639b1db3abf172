// Positions from the GIS: CSV or GeoJSON lines matched to the loggers by
// reference (case fold), in one transaction after a copy; lines that are
// no position refused with where they stand.
#include "both_engines.h"
#include "gis_export.h"
#include "io_error.h"
#include "position_import.h"
#include "tplus_db_tool.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tplus::test {
namespace {

using PositionImportTest = BothEngines;

void addLogger(db::Connection& c, qint64 serial, const QString& reference) {
    ASSERT_TRUE(c.exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, estado, "
                       "fecha) VALUES (?,?,'0','0',0,39512)",
                       {serial, reference}));
}

QStringList positionOf(db::Connection& c, const QString& reference) {
    const db::Query q =
        c.query("SELECT coordx, coordy FROM Tarvolin WHERE referencia_gis = ?", {reference});
    return q.eof() ? QStringList() : QStringList{q.asText(0), q.asText(1)};
}

void write(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST_P(PositionImportTest, CsvLinesMatchByCaseFoldAndBadOnesAreNamed) {
    addLogger(*c, 1, "Peña-1");
    addLogger(*c, 2, "Valve B");
    const QString path = dir->file("positions.csv");
    write(path, "reference;longitude;latitude\r\n"
                "PEÑA-1;-3,70379;40,41678\r\n"   // line 2: the case fold, decimal comma
                "\"valve b\";2.1734;41.3851\r\n" // line 3: quoted
                "Nobody;1;1\r\n"                 // line 4: no such logger
                "Valve B;190;10\r\n"             // line 5: off the map
                "Valve B;east;10\r\n"            // line 6: no number
                ";1;1\r\n"                       // line 7: no reference
                "Valve B;0;0\r\n");              // line 8: the mark of no position
    int backups = 0;
    const db::PositionImport r = db::importPositions(*c, path, [&] {
        ++backups;
        return QStringLiteral("copy");
    });
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(r.matched, QStringList({"line 2: PEÑA-1", "line 3: valve b"}));
    EXPECT_EQ(r.unmatched, QStringList{"line 4: Nobody"});
    ASSERT_EQ(r.refused.size(), 4) << r.refused.join('\n').toStdString();
    const char* refusedLines[] = {"line 5: Valve B: longitude 190",
                                  "line 6: Valve B:", "line 7: no reference",
                                  "line 8: Valve B: 0, 0"};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(r.refused.at(i).startsWith(QLatin1String(refusedLines[i])))
            << r.refused.at(i).toStdString();
    EXPECT_EQ(positionOf(*c, "Peña-1"), QStringList({"-3.70379", "40.41678"}));
    EXPECT_EQ(positionOf(*c, "Valve B"), QStringList({"2.1734", "41.3851"}));
}

TEST_P(PositionImportTest, TheGisExportComesBackWhole) {
    addLogger(*c, 1, "North");
    addLogger(*c, 2, "South");
    ASSERT_TRUE(c->exec("UPDATE Tarvolin SET coordx = '-58.3816', coordy = '-34.6037' WHERE "
                        "nserie = 2"));
    ASSERT_TRUE(c->exec("UPDATE Tarvolin SET coordx = '10.75', coordy = '59.91' WHERE nserie = 1"));
    const QString path = dir->file("out.geojson");
    db::writeGisExport(*c, path, QDate(2008, 3, 10));
    ASSERT_TRUE(c->exec("UPDATE Tarvolin SET coordx = '0', coordy = '0'"));

    const db::PositionImport r = db::importPositions(*c, path, {});
    EXPECT_EQ(r.matched.size(), 2);
    EXPECT_TRUE(r.unmatched.isEmpty());
    EXPECT_TRUE(r.refused.isEmpty()) << r.refused.join('\n').toStdString();
    EXPECT_EQ(positionOf(*c, "North"), QStringList({"10.75", "59.91"})) << "x is the longitude";
    EXPECT_EQ(positionOf(*c, "South"), QStringList({"-58.3816", "-34.6037"}));
}

TEST_P(PositionImportTest, AFailedCopyOrAnUnreadableFileChangesNothing) {
    addLogger(*c, 1, "North");
    const QString csv = dir->file("p.csv");
    write(csv, "North,1.5,2.5\n");
    EXPECT_THROW(db::importPositions(*c, csv, []() -> QString { throw IoError("disk full"); }),
                 IoError);
    EXPECT_EQ(positionOf(*c, "North"), QStringList({"0", "0"}));

    const QString broken = dir->file("p.geojson");
    write(broken, "{\"type\": \"FeatureCollection\", \"features\": [");
    EXPECT_THROW(db::importPositions(*c, broken, {}), OperationError);
    EXPECT_THROW(db::importPositions(*c, dir->file("none.csv"), {}), IoError);
    EXPECT_EQ(positionOf(*c, "North"), QStringList({"0", "0"}));
}

TPLUS_ON_BOTH_ENGINES(PositionImportTest);

TEST(PositionFile, GeoJsonFeaturesThatAreNoPointsAreRefused) {
    const db::PositionFile f = db::parsePositionFile(R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "geometry": {"type": "Point", "coordinates": [-3.7, 40.4]},
         "properties": {"reference": "A"}},
        {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[0, 1], [1, 2]]},
         "properties": {"reference": "B"}},
        {"type": "Feature", "geometry": {"type": "Point", "coordinates": [40.4, -93.7]},
         "properties": {"reference": "C"}},
        {"type": "Feature", "geometry": {"type": "Point", "coordinates": ["x", 1]},
         "properties": {"reference": "D"}}]})");
    ASSERT_EQ(f.lines.size(), 1);
    EXPECT_EQ(f.lines[0].reference, "A");
    EXPECT_DOUBLE_EQ(f.lines[0].longitude, -3.7);
    EXPECT_EQ(f.refused, QStringList({"feature 2: B: not a Point",
                                      "feature 3: C: latitude -93.7 is outside -90 to 90",
                                      "feature 4: D: the position is not two numbers"}));
}

TEST(PositionImportCommand, CopiesTheDatabaseFirstAndSummarises) {
    ProgramDir dir;
    {
        auto c = dir.open();
        addLogger(*c, 5, "Placed");
    }
    write(dir.file("p.csv"), "Placed,-3.7,40.4\nGhost,1,1\nPlaced,1,999\n");
    const ToolRun run = tplusDb({"import-positions", "t+", dir.file("p.csv")});
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("1 matched, 1 unmatched, 1 refused")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("No logger: line 2: Ghost")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Refused: line 3: Placed: latitude 999")) << run.out.toStdString();
    const QStringList copies = QDir(dir.file("backups")).entryList({"t+-*.mdb"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(run.out.contains(copies.first())) << run.out.toStdString();
    auto c = dir.open();
    EXPECT_EQ(positionOf(*c, "Placed"), QStringList({"-3.7", "40.4"}));
    // The copy holds the database as it was before.
    auto before = db::Connection::open(dir.file("backups/" + copies.first()));
    EXPECT_EQ(positionOf(*before, "Placed"), QStringList({"0", "0"}));
}

} // namespace
} // namespace tplus::test
