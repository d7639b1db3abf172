#include "analyzer_fixture.h"
#include "ansi_text_file.h"
#include "export_dates.h"
#include "io_error.h"
#include "logger_exports.h"
#include "mock_clock.h"
#include "timestamp_name.h"
#include "tmpfs_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

using namespace tplus;
using namespace tplus::analyzer;

namespace {

constexpr int k4March2008 = 39511;
constexpr int k5March2008 = 39512;
constexpr int k6March2008 = 39513;

TEST(AnalyzerExportDates, FechaDmaAndFechaIas) {
    struct Case {
        const char* text;
        const char* dma;
        const char* ias0;
        const char* ias1;
    };
    const Case cases[] = {
        {"05/03/2008", "5/3/2008", "2008/03/05|00:00:0.000", "080305"},
        {"25/11/2009 13:04:05", "25/11/2009", "2009/11/25|00:00:0.000", "091125"},
        {"01/01/2010", "1/1/2010", "2010/01/01|00:00:0.000", "100101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FechaDMA(c.text), c.dma);
        EXPECT_EQ(FechaIAS(c.text, 0), c.ias0);
        EXPECT_EQ(FechaIAS(c.text, 1), c.ias1);
    }
    EXPECT_THROW(FechaDMA("not a day"), OperationError);
}

TEST(AnalyzerExportDates, FileNameSafeReference) {
    EXPECT_EQ(fileNameSafe("ABC"), "ABC");
    EXPECT_EQ(fileNameSafe("../../etc/x"), ".._.._etc_x");
    EXPECT_EQ(fileNameSafe("a\\b:c*d?e\"f<g>h|i"), "a_b_c_d_e_f_g_h_i");
}

class AnalyzerExports : public tplus::test::AnalyzerOnBothEngines {
protected:
    void SetUp() override {
        AnalyzerFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(dir.file("out")));
        addLogger("ABC", 100, k4March2008);
        addReading("ABC", 100, k5March2008, 30, 4, 0);
        addReading("abc", 100, k6March2008, 31, 5, 1); // the reference matches in any case
        addReading("ABC", 100, k4March2008, 29, 3, 0); // not later than the stored day
        addLogger("QUIET", 200, k6March2008);
        addReading("QUIET", 200, k5March2008, 1, 1, 0);
    }
    void addLogger(const QString& reference, int serial, const QVariant& day) {
        ASSERT_TRUE(db->exec("INSERT INTO Tarvolin (nserie, referencia_gis, estado, nivel, "
                             "dispersion, fecha) VALUES (?, ?, 0, 0, 0, ?)",
                             {serial, reference, day}));
    }
    void addReading(const QString& reference, int serial, int day, int level, int spread,
                    int status) {
        ASSERT_TRUE(db->exec("INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, "
                             "dispersion, estado, fecha, telefono, ecurep) "
                             "VALUES (40000, ?, ?, ?, ?, ?, ?, '999', 12)",
                             {serial, reference, level, spread, status, day}));
    }
    ExportSummary runExport(const QString& mode, QStringList* memoSeen = nullptr) {
        LoggerExporter exporter(*db, AnalyzerSettings{mode, QStringLiteral("out/")});
        test::MockClock clock(QDateTime(QDate(2008, 3, 7), QTime(13, 49, 41)));
        exporter.setMemoObserver([memoSeen](const QStringList& lines) {
            if (memoSeen && !lines.isEmpty())
                *memoSeen = lines;
        });
        return exporter.run();
    }
    void expectAbcMovedTo6March() {
        db::Query row = db->query(
            "SELECT fecha, nivel, dispersion, estado FROM Tarvolin WHERE referencia_gis = 'ABC'");
        EXPECT_EQ(row.asDayNumber(0), k6March2008);
        EXPECT_EQ(row.asInteger(1), 31);
        EXPECT_EQ(row.asInteger(2), 5);
        EXPECT_EQ(row.asInteger(3), 1);
        db::Query quiet = db->query("SELECT fecha, nivel FROM Tarvolin WHERE nserie = 200");
        EXPECT_EQ(quiet.asDayNumber(0), k6March2008);
        EXPECT_EQ(quiet.asInteger(1), 0);
    }
    QStringList outFiles() {
        QStringList names = QDir(dir.file("out")).entryList(QDir::Files);
        names.sort();
        return names;
    }

    const QStringList m_csvLines{"$Date;$Time;nivelABC;dispersionABC;estadoABC",
                                 "05/03/2008;30;4;0", "06/03/2008;31;5;1"};
};

TEST_P(AnalyzerExports, Mode1WritesOneCsvOldestFirstAndMovesTheLogger) {
    const ExportSummary summary = runExport("1");
    ASSERT_EQ(summary.filesWritten.size(), 1);
    ASSERT_EQ(outFiles().size(), 1);
    const QString expectedName =
        timestampName(QDateTime(QDate(2008, 3, 7), QTime(13, 49, 41))) + ".csv";
    EXPECT_EQ(outFiles().first(), expectedName);
    EXPECT_EQ(readAnsiLines(dir.file("out/" + expectedName)), m_csvLines);
    QFile raw(dir.file("out/" + expectedName));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().endsWith("06/03/2008;31;5;1\r\n"));
    expectAbcMovedTo6March();
    EXPECT_EQ(pauses, (std::vector<int>{1000, 1000})); // one per logger
}

TEST_P(AnalyzerExports, Mode0WritesTheSameFileAndRemovesIt) {
    // The file stays for the pause that follows its logger, then goes.
    std::vector<QStringList> filesDuringPauses;
    setPauseFunction([&](int) { filesDuringPauses.push_back(outFiles()); });
    QStringList memo;
    const ExportSummary summary = runExport("0", &memo);
    ASSERT_EQ(summary.filesWritten.size(), 1);
    EXPECT_EQ(summary.filesRemoved, summary.filesWritten);
    EXPECT_TRUE(outFiles().isEmpty());
    ASSERT_EQ(filesDuringPauses.size(), 2u);
    EXPECT_EQ(filesDuringPauses[0], QStringList{QFileInfo(summary.filesWritten[0]).fileName()});
    EXPECT_TRUE(filesDuringPauses[1].isEmpty());
    EXPECT_EQ(memo, m_csvLines);
    expectAbcMovedTo6March();
}

TEST_P(AnalyzerExports, Mode2WritesTheImportFile) {
    writeAnsiLines(dir.file("baseinsql.txt"), {"INSERT HEADER|x", "second line not used"});
    addLogger("A/B", 300, k4March2008);
    addReading("A/B", 300, k5March2008, 8, 9, 1);
    const ExportSummary summary = runExport("2");
    // Named by the reference of the last reading written.
    EXPECT_EQ(outFiles(), QStringList({"Importar080307_A_B.csv", "Importar080307_abc.csv"}));
    EXPECT_EQ(
        readAnsiLines(dir.file("out/Importar080307_abc.csv")),
        QStringList({"ASCII", "|", "INSERT HEADER|x", "nivelABC|0|2008/03/05|00:00:0.000|0|30|192",
                     "dispersionABC|0|2008/03/05|00:00:0.000|0|4|192",
                     "estadoABC|0|2008/03/05|00:00:0.000|0|0|192",
                     "nivelabc|0|2008/03/06|00:00:0.000|0|31|192",
                     "dispersionabc|0|2008/03/06|00:00:0.000|0|5|192",
                     "estadoabc|0|2008/03/06|00:00:0.000|0|1|192"}));
    EXPECT_EQ(summary.loggersExported, 2);
    expectAbcMovedTo6March();
    EXPECT_EQ(pauses, (std::vector<int>{1000, 1000, 1000}));
}

// A reference is outside data: it never adds fields or lines to a record.
TEST_P(AnalyzerExports, AReferenceCannotForgeFieldsOrLines) {
    writeAnsiLines(dir.file("baseinsql.txt"), {"INSERT HEADER|x"});
    addLogger("X|0|2001/01/01|9", 300, k4March2008);
    addReading("X|0|2001/01/01|9", 300, k5March2008, 8, 9, 1);
    addLogger("Y\r\nnivelZ;1", 400, k4March2008);
    addReading("Y\r\nnivelZ;1", 400, k5March2008, 6, 7, 0);
    runExport("2");
    for (const QString& name : outFiles()) {
        const QStringList lines = readAnsiLines(dir.file("out/" + name));
        ASSERT_GE(lines.size(), 4) << name.toStdString();
        for (const QString& line : lines.mid(3))
            EXPECT_EQ(line.count('|'), 6) << line.toStdString();
    }
    EXPECT_EQ(readAnsiLines(dir.file("out/Importar080307_X_0_2001_01_01_9.csv")).value(3),
              "nivelX_0_2001/01/01_9|0|2008/03/05|00:00:0.000|0|8|192");
    EXPECT_EQ(readAnsiLines(dir.file("out/Importar080307_Y__nivelZ;1.csv")).size(), 6);
}

// A dangling link planted at the next import name: refused, nothing made
// where it points.
TEST_P(AnalyzerExports, AnImportFileIsNeverWrittenThroughALink) {
    writeAnsiLines(dir.file("baseinsql.txt"), {"INSERT HEADER|x"});
    QTemporaryDir outside;
    const QString target = outside.filePath("made-by-the-export");
    ASSERT_TRUE(QFile::link(target, dir.file("out/Importar080307_abc.csv")));
    try {
        runExport("2");
        ADD_FAILURE() << "written through the link";
    } catch (const IoError& e) {
        EXPECT_TRUE(e.text().contains("The name is a symbolic link")) << e.what();
    }
    EXPECT_FALSE(QFile::exists(target));
}

TEST(AnalyzerExportField, TheSeparatorAndControlCharactersBecomeUnderscores) {
    const std::tuple<const char*, char, const char*> cases[] = {
        {"ABC", '|', "ABC"},
        {"A|B", '|', "A_B"},
        {"A;B", '|', "A;B"},
        {"A;B", ';', "A_B"},
        {"a\r\nb", '|', "a__b"},
        {"t\tx\x01", ';', "t_x_"},
        {"Peñíscola", '|', "Peñíscola"},
    };
    for (const auto& [value, separator, field] : cases)
        EXPECT_EQ(exportFieldText(QString::fromUtf8(value), QLatin1Char(separator)),
                  QString::fromUtf8(field))
            << value;
}

TEST_P(AnalyzerExports, Mode2NeverOverwritesAnImportFileNotYetTaken) {
    writeAnsiLines(dir.file("baseinsql.txt"), {"INSERT HEADER|x"});
    // An earlier export of the same day, and two references that give one file name.
    writeAnsiLines(dir.file("out/Importar080307_abc.csv"), {"earlier export"});
    addLogger("A/B", 300, k4March2008);
    addReading("A/B", 300, k5March2008, 8, 9, 1);
    addLogger("A_B", 400, k4March2008);
    addReading("A_B", 400, k5March2008, 6, 7, 0);
    const ExportSummary summary = runExport("2");
    EXPECT_EQ(outFiles(), QStringList({"Importar080307_A_B.csv", "Importar080307_A_B_2.csv",
                                       "Importar080307_abc.csv", "Importar080307_abc_2.csv"}));
    EXPECT_EQ(readAnsiLines(dir.file("out/Importar080307_abc.csv")), QStringList{"earlier export"});
    EXPECT_EQ(readAnsiLines(dir.file("out/Importar080307_A_B_2.csv")).value(3),
              "nivelA_B|0|2008/03/05|00:00:0.000|0|6|192");
    EXPECT_EQ(summary.filesWritten.size(), 3);
}

TEST_P(AnalyzerExports, Mode2WithoutImportHeaderFileIsAnError) {
    try {
        runExport("2");
        ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
        EXPECT_TRUE(error.text().contains("baseinsql.txt")) << error.what();
    }
    EXPECT_TRUE(outFiles().isEmpty());
    EXPECT_EQ(db->scalar("SELECT fecha FROM Tarvolin WHERE nserie = 100").toInt(), k4March2008);
}

TEST_P(AnalyzerExports, NothingNewerWritesNothing) {
    ASSERT_TRUE(db->exec("UPDATE Tarvolin SET fecha = ? WHERE nserie = 100", {k6March2008}));
    for (const char* mode : {"0", "1"}) {
        pauses.clear();
        const ExportSummary summary = runExport(mode);
        EXPECT_TRUE(summary.filesWritten.isEmpty());
        EXPECT_EQ(pauses, (std::vector<int>{1000, 1000}));
    }
    EXPECT_TRUE(outFiles().isEmpty());
    EXPECT_EQ(db->scalar("SELECT nivel FROM Tarvolin WHERE nserie = 100").toInt(), 0);
}

TEST_P(AnalyzerExports, OtherModesExportNothing) {
    for (const char* mode : {"", "5", " 1", "1 "}) {
        pauses.clear();
        EXPECT_TRUE(runExport(mode).filesWritten.isEmpty());
        EXPECT_TRUE(pauses.empty());
    }
    EXPECT_EQ(db->scalar("SELECT fecha FROM Tarvolin WHERE nserie = 100").toInt(), k4March2008);
}

TEST_P(AnalyzerExports, LoggerWithoutStoredDayExportsAllItsReadings) {
    ASSERT_TRUE(db->exec("UPDATE Tarvolin SET fecha = NULL WHERE nserie = 100"));
    QStringList memo;
    runExport("0", &memo);
    EXPECT_EQ(memo.size(), 4); // header and three readings
}

TEST_P(AnalyzerExports, FailedWriteLeavesTheLoggerForTheNextExport) {
    LoggerExporter exporter(*db, AnalyzerSettings{"1", dir.file("missing/")});
    EXPECT_THROW(exporter.run(), IoError);
    EXPECT_EQ(db->scalar("SELECT fecha FROM Tarvolin WHERE nserie = 100").toInt(), k4March2008);
}

TEST_P(AnalyzerExports, FullDiskLeavesNoEmptyFileAndTheLoggerForTheNextExport) {
    writeAnsiLines(dir.file("baseinsql.txt"), {"INSERT HEADER|x"});
    for (const char* mode : {"1", "2"}) {
        SCOPED_TRACE(mode);
        test::TmpfsFolder out;
        if (!out.mounted())
            GTEST_SKIP() << out.reason().toStdString();
        out.fill();
        LoggerExporter exporter(*db, AnalyzerSettings{mode, out.path() + "/"});
        EXPECT_THROW(exporter.run(), IoError);
        EXPECT_EQ(db->scalar("SELECT fecha FROM Tarvolin WHERE nserie = 100").toInt(), k4March2008);
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{".filler"});
    }
}

TEST_P(AnalyzerExports, TwoCsvFilesInTheSameMillisecondKeepDistinctNames) {
    addLogger("DEF", 400, k4March2008);
    addReading("DEF", 400, k5March2008, 1, 2, 0);
    const ExportSummary summary = runExport("1");
    EXPECT_EQ(summary.filesWritten.size(), 2);
    EXPECT_EQ(outFiles().size(), 2);
}

// Loggers with new readings after ABC and QUIET, in the table's order.
class AnalyzerExportGroups : public AnalyzerExports {
protected:
    void SetUp() override {
        AnalyzerExports::SetUp();
        for (int n = 1; n <= 3; ++n) {
            addLogger(QStringLiteral("L%1").arg(n), 300 + n, k4March2008);
            addReading(QStringLiteral("L%1").arg(n), 300 + n, k6March2008, n, n, 0);
        }
    }
    int moved() {
        return static_cast<int>(count("SELECT COUNT(*) FROM Tarvolin WHERE fecha = ? AND "
                                      "referencia_gis <> 'QUIET'",
                                      {k6March2008}));
    }
};

// The moves of a group are committed together once its files are written:
// at no time is a logger moved whose file is not on the disk.
TEST_P(AnalyzerExportGroups, LoggersMoveAGroupAtATimeAfterTheirFiles) {
    std::vector<int> movedAtPauses;
    setPauseFunction([&](int) {
        movedAtPauses.push_back(moved());
        EXPECT_LE(moved(), outFiles().size());
    });
    LoggerExporter exporter(*db, AnalyzerSettings{"1", QStringLiteral("out/")});
    exporter.setCommitGroup(3, std::numeric_limits<int>::max());
    const ExportSummary summary = exporter.run();
    EXPECT_EQ(summary.filesWritten.size(), 4);
    // ABC, QUIET (nothing new), L1, L2 closes the group; L3 moves at the end.
    EXPECT_EQ(movedAtPauses, (std::vector<int>{0, 0, 0, 3, 3}));
    EXPECT_EQ(moved(), 4);
    expectAbcMovedTo6March();
}

// A group closes on its age too: with the real pauses between files each
// logger moves before the next one is exported.
TEST_P(AnalyzerExportGroups, AGroupOlderThanItsTimeClosesAtItsNextFile) {
    std::vector<int> movedAtPauses;
    setPauseFunction([&](int) { movedAtPauses.push_back(moved()); });
    LoggerExporter exporter(*db, AnalyzerSettings{"1", QStringLiteral("out/")});
    exporter.setCommitGroup(100, 0);
    exporter.run();
    EXPECT_EQ(movedAtPauses, (std::vector<int>{1, 1, 2, 3, 4}));
}

// A file that cannot be written ends the export; the loggers whose files
// were written are still moved, the others stay for the next export.
TEST_P(AnalyzerExportGroups, WriteErrorStillMovesTheLoggersWrittenBefore) {
    int pauseCount = 0;
    setPauseFunction([&](int) {
        if (++pauseCount == 3) { // after L1: "out" becomes a plain file
            ASSERT_TRUE(QDir(dir.file("out")).removeRecursively());
            QFile blocker(dir.file("out"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
    });
    LoggerExporter exporter(*db, AnalyzerSettings{"1", QStringLiteral("out/")});
    exporter.setCommitGroup(100, std::numeric_limits<int>::max());
    EXPECT_THROW(exporter.run(), IoError);
    EXPECT_EQ(moved(), 2);
    expectAbcMovedTo6March();
    EXPECT_EQ(count("SELECT fecha FROM Tarvolin WHERE referencia_gis = 'L1'"), k6March2008);
    EXPECT_EQ(count("SELECT fecha FROM Tarvolin WHERE referencia_gis = 'L2'"), k4March2008);
}

} // namespace

TPLUS_ON_BOTH_ENGINES(AnalyzerExports);
TPLUS_ON_BOTH_ENGINES(AnalyzerExportGroups);
