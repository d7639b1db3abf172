#include "analysis_step.h"
#include "analyzer_fixture.h"
#include "day_count.h"
#include "insertion_order.h"
#include "io_error.h"
#include "mock_clock.h"

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::analyzer;
using tplus::test::RecordFields;
using tplus::test::recordFor;
using tplus::test::reportText;

namespace {

constexpr int k4March2008 = 39511;
constexpr int k5March2008 = 39512;
constexpr int k6March2008 = 39513;
constexpr int k10March2008 = 39517;

class AnalyzerStore : public tplus::test::AnalyzerOnBothEngines {
protected:
    AnalysisOutcome analyse(const QString& text, const QString& phone = "0034912345678") {
        AnalysisStep step(*db);
        step.setPhoneNumber(phone);
        test::MockClock clock(QDateTime(QDate(2008, 5, 7), QTime(9, 30)));
        AnalysisOutcome outcome = step.analyse(text);
        memo = step.resultMemo();
        return outcome;
    }

    std::vector<qint64> readingSerials() {
        std::vector<qint64> serials;
        db::Query q =
            db->query("SELECT nserie FROM Recepcion_Tplus ORDER BY " + test::insertionOrder(*db));
        for (; !q.eof(); q.next())
            serials.push_back(q.asInteger(0));
        return serials;
    }
    std::vector<qint64> loggerSerials() {
        std::vector<qint64> serials;
        db::Query q = db->query("SELECT nserie FROM Tarvolin ORDER BY nserie");
        for (; !q.eof(); q.next())
            serials.push_back(q.asInteger(0));
        return serials;
    }
    void seedLogger(qint64 serial, const QVariant& day, int level = 7) {
        ASSERT_TRUE(db->exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, "
                             "nserierep, estado, nivel, dispersion, fecha) "
                             "VALUES (?, 'Main St 4', '1.5', '2.5', 3, 0, ?, 9, ?)",
                             {serial, level, day}));
    }

    QStringList memo;
};

TEST_P(AnalyzerStore, WorkedExampleCreatesTheLoggerAndItsReading) {
    const AnalysisOutcome outcome = analyse(reportText("0012", "01", {RecordFields{}}));
    EXPECT_TRUE(outcome.loggerReport);
    EXPECT_EQ(memo.mid(2),
              QStringList({"", "Serial T+: 4080073 (3E41C9)", "Batería: Batería baja", "Fuga: Sí",
                           "Test Mode: No", "Nivel T+: 100 (64)", "Dispersión T+: 20 (14)",
                           "Leído: 20:14  5/3/8", "Intensidad de GSM: 4C"}));

    db::Query logger = db->query("SELECT referencia_gis, coordx, coordy, nserierep, telefono, "
                                 "estado, nivel, dispersion, fecha FROM Tarvolin WHERE nserie = ?",
                                 {4080073});
    ASSERT_EQ(logger.recordCount(), 1);
    EXPECT_EQ(logger.asText(0), "4080073");
    EXPECT_EQ(logger.value(0).typeId(), QMetaType::QString);
    EXPECT_EQ(logger.asText(1), "0");
    EXPECT_EQ(logger.asText(2), "0");
    EXPECT_EQ(logger.asInteger(3), 12);
    EXPECT_EQ(logger.asText(4), "0034912345678"); // leading zeros kept
    EXPECT_EQ(logger.asInteger(5), 1);
    EXPECT_EQ(logger.asInteger(6), 100);
    EXPECT_EQ(logger.asInteger(7), 20);
    EXPECT_EQ(logger.asDayNumber(8), k5March2008);

    db::Query reading = db->query("SELECT DT, nserie, nivel, dispersion, estado, fecha, telefono, "
                                  "ecurep, referencia_gis FROM Recepcion_Tplus");
    ASSERT_EQ(reading.recordCount(), 1);
    EXPECT_EQ(reading.asDayNumber(0), toDayNumber(QDate(2008, 5, 7)));
    EXPECT_EQ(reading.asInteger(1), 4080073);
    EXPECT_EQ(reading.asInteger(2), 100);
    EXPECT_EQ(reading.asInteger(3), 20);
    EXPECT_EQ(reading.asInteger(4), 1);
    EXPECT_EQ(reading.asDayNumber(5), k5March2008);
    EXPECT_EQ(reading.asText(6), "0034912345678");
    EXPECT_EQ(reading.asInteger(7), 12);
    EXPECT_EQ(reading.asText(8), "4080073");

    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].name, "belquist.exe");
    EXPECT_EQ(starts[0].arguments, QStringList{"t+"});
}

TEST_P(AnalyzerStore, WholeReportTextsAgainstWhatIsStored) {
    const QString header = QStringLiteral("vesk0012,01");
    auto rec = [](const char* high, const char* low) { return recordFor(high, low); };
    RecordFields badLevel = rec("00", "0002");
    badLevel.level = "G4";
    RecordFields impossibleDay = rec("00", "0002");
    impossibleDay.month = "0D";
    QString five;
    for (const char* low : {"0001", "0002", "0003", "0004", "0005"})
        five += rec("00", low).text();
    struct Case {
        const char* name;
        QString text;
        std::vector<qint64> stored;
    };
    const Case cases[] = {
        {"count 00 with a comma at 39",
         reportText("0012", "00", {rec("00", "0001"), rec("00", "0002"), rec("00", "0003")}),
         {2, 3}},
        {"20 characters", (header + rec("00", "0001").text()).left(20), {}},
        {"21 characters", (header + rec("00", "0001").text()).left(21), {}},
        {"150 characters, five records, a sixth ignored",
         (header + five + rec("00", "0006").text()).left(150),
         {1, 2, 3, 4, 5}},
        {"a whole sixth record is never read",
         header + five + rec("00", "0006").text(),
         {1, 2, 3, 4, 5}},
        {"serial 001234", reportText("0012", "01", {rec("00", "1234")}), {4660}},
        {"invalid hexadecimal field in record 2 of 3",
         reportText("0012", "01", {rec("00", "0001"), badLevel, rec("00", "0003")}),
         {1, 3}},
        {"a date that is no real day",
         reportText("0012", "01", {rec("00", "0001"), impossibleDay}),
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db->exec("DELETE FROM Recepcion_Tplus"));
        ASSERT_TRUE(db->exec("DELETE FROM Tarvolin"));
        const AnalysisOutcome outcome = analyse(c.text);
        EXPECT_EQ(readingSerials(), c.stored);
        EXPECT_EQ(loggerSerials(), c.stored); // loggers created only for stored readings
        int storedRecords = 0;
        for (const RecordStoreOutcome& r : outcome.records)
            storedRecords += r.stored ? 1 : 0;
        EXPECT_EQ(storedRecords, static_cast<int>(c.stored.size()));
        EXPECT_EQ(outcome.notStored.size(),
                  static_cast<qsizetype>(outcome.records.size() - c.stored.size()));
    }
}

TEST_P(AnalyzerStore, InvalidRecordChangesNoExistingLogger) {
    seedLogger(4080073, k4March2008);
    RecordFields bad;
    bad.minute = "ZZ";
    analyse(reportText("0012", "01", {bad}));
    db::Query row =
        db->query("SELECT nivel, dispersion, fecha FROM Tarvolin WHERE nserie = ?", {4080073});
    EXPECT_EQ(row.asInteger(0), 7);
    EXPECT_EQ(row.asInteger(1), 9);
    EXPECT_EQ(row.asDayNumber(2), k4March2008);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recepcion_Tplus"), 0);
}

TEST_P(AnalyzerStore, ReadingOlderThanTheStoredDayKeepsTheLoggerRow) {
    seedLogger(4080073, k10March2008);
    analyse(reportText("0012", "01", {RecordFields{}}));
    db::Query row = db->query("SELECT referencia_gis, estado, nivel, dispersion, fecha FROM "
                              "Tarvolin WHERE nserie = ?",
                              {4080073});
    EXPECT_EQ(row.asInteger(1), 0);
    EXPECT_EQ(row.asInteger(2), 7);
    EXPECT_EQ(row.asInteger(3), 9);
    EXPECT_EQ(row.asDayNumber(4), k10March2008);
    // The reading is stored under the logger's own reference.
    EXPECT_EQ(db->scalar("SELECT referencia_gis FROM Recepcion_Tplus").toString(), "Main St 4");
}

TEST_P(AnalyzerStore, LatestValuesFollowTheNewestReading) {
    struct Case {
        const char* name;
        QVariant storedDay;
        const char* day; // of the report
        int expectedLevel;
        int expectedDay;
    };
    const Case cases[] = {
        {"stored day earlier", k4March2008, "05", 100, k5March2008},
        {"stored day the same", k5March2008, "05", 100, k5March2008},
        {"no stored day takes the reading", QVariant(), "05", 100, k5March2008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db->exec("DELETE FROM Recepcion_Tplus"));
        ASSERT_TRUE(db->exec("DELETE FROM Tarvolin"));
        seedLogger(4080073, c.storedDay);
        RecordFields fields;
        fields.day = c.day;
        const AnalysisOutcome outcome = analyse(reportText("0012", "01", {fields}));
        ASSERT_EQ(outcome.records.size(), 1u);
        EXPECT_TRUE(outcome.records[0].loggerUpdated);
        db::Query row = db->query(
            "SELECT estado, nivel, dispersion, fecha FROM Tarvolin WHERE nserie = ?", {4080073});
        EXPECT_EQ(row.asInteger(0), 1);
        EXPECT_EQ(row.asInteger(1), c.expectedLevel);
        EXPECT_EQ(row.asInteger(2), 20);
        EXPECT_EQ(row.asDayNumber(3), c.expectedDay);
    }
}

TEST_P(AnalyzerStore, LateOlderReadingDoesNotOverwriteNewerValues) {
    RecordFields newer;
    newer.day = "06";
    newer.status = "20"; // leak
    analyse(reportText("0012", "01", {newer}));
    RecordFields older;
    older.day = "04";
    older.status = "00";
    older.level = "01";
    analyse(reportText("0012", "01", {older}));
    db::Query row =
        db->query("SELECT estado, nivel, fecha FROM Tarvolin WHERE nserie = ?", {4080073});
    EXPECT_EQ(row.asInteger(0), 1);
    EXPECT_EQ(row.asInteger(1), 100);
    EXPECT_EQ(row.asDayNumber(2), k6March2008);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recepcion_Tplus"), 2);
}

// A report's loggers are read (locked, on a server) in one select, in serial
// order, and each record then sees the logger as the records before it left
// it: created once, its latest values moved only by a newer reading.
TEST_P(AnalyzerStore, OneReportOfOneLoggerSeenThroughItsLoggersReadOnce) {
    seedLogger(1, k4March2008);
    RecordFields first, older, newest, other;
    first.day = "06";
    older.day = "04";
    older.level = "01";
    newest.day = "07";
    newest.status = "00";
    newest.level = "02";
    other.serialLow = "0001";
    other.serialHigh = "00";
    QStringList loggerSelects;
    QVariantList lockedSerials;
    db->setStatementObserver([&](const QString& sql, const QVariantList& params) {
        if (sql.contains("FROM Tarvolin WHERE nserie")) {
            loggerSelects << sql;
            lockedSerials = params;
        }
    });
    const AnalysisOutcome outcome =
        analyse(reportText("0012", "04", {first, other, older, newest}));
    db->setStatementObserver({});
    ASSERT_EQ(outcome.records.size(), 4u);
    EXPECT_TRUE(outcome.records[0].loggerCreated);
    EXPECT_FALSE(outcome.records[2].loggerCreated);
    EXPECT_FALSE(outcome.records[3].loggerCreated);
    EXPECT_FALSE(outcome.records[2].loggerUpdated);
    EXPECT_TRUE(outcome.records[3].loggerUpdated);
    ASSERT_EQ(loggerSelects.size(), 1);
    EXPECT_TRUE(loggerSelects[0].endsWith(
        GetParam() == test::Engine::Sqlite ? "ORDER BY nserie" : "ORDER BY nserie FOR UPDATE"))
        << loggerSelects[0].toStdString();
    EXPECT_EQ(lockedSerials, QVariantList({qint64(1), qint64(4080073)}));
    db::Query row =
        db->query("SELECT estado, nivel, fecha FROM Tarvolin WHERE nserie = ?", {4080073});
    EXPECT_EQ(row.asInteger(0), 0);
    EXPECT_EQ(row.asInteger(1), 2);
    EXPECT_EQ(row.asDayNumber(2), k10March2008 - 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tarvolin"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recepcion_Tplus WHERE referencia_gis = '4080073'"), 3);
}

// Readings of distinct known loggers: on a server one statement for the
// report, each logger still following only a newer reading of its own.
TEST_P(AnalyzerStore, AReportOfKnownLoggersStoresEachReadingByItsOwnRule) {
    seedLogger(1, k6March2008);
    seedLogger(4080073, k6March2008, 55);
    RecordFields newer, older, incomplete;
    newer.serialLow = "0001";
    newer.serialHigh = "00";
    newer.day = "07";
    newer.level = "02";
    older.day = "04";
    older.level = "01";
    incomplete.day = "32";
    int statements = 0;
    db->setStatementObserver([&](const QString& sql, const QVariantList&) {
        if (sql.contains("Recepcion_Tplus("))
            ++statements;
    });
    const AnalysisOutcome outcome = analyse(reportText("0012", "03", {newer, incomplete, older}));
    db->setStatementObserver({});
    ASSERT_EQ(outcome.records.size(), 3u);
    EXPECT_TRUE(outcome.records[0].stored);
    EXPECT_TRUE(outcome.records[0].loggerUpdated);
    EXPECT_FALSE(outcome.records[1].stored);
    EXPECT_TRUE(outcome.records[2].stored);
    EXPECT_FALSE(outcome.records[2].loggerUpdated);
    EXPECT_EQ(outcome.records[2].reference, "Main St 4");
    EXPECT_EQ(outcome.notStored.size(), 1);
    EXPECT_EQ(statements, GetParam() == test::Engine::Sqlite ? 2 : 1);
    EXPECT_EQ(count("SELECT nivel FROM Tarvolin WHERE nserie = 1"), 2);
    EXPECT_EQ(count("SELECT nivel FROM Tarvolin WHERE nserie = 4080073"), 55);
    EXPECT_EQ(readingSerials(), (std::vector<qint64>{1, 4080073}));
}

TEST_P(AnalyzerStore, EveryDecodedRecordAddsARow) {
    analyse(reportText("0012", "01", {RecordFields{}}));
    analyse(reportText("0012", "01", {RecordFields{}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recepcion_Tplus"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tarvolin"), 1);
}

TEST_P(AnalyzerStore, LoggerNamed1000IsStillFound) {
    ASSERT_TRUE(db->exec("INSERT INTO Tarvolin (nserie, referencia_gis, fecha) VALUES (?, ?, ?)",
                         {4080073, "1000", k4March2008}));
    analyse(reportText("0012", "01", {RecordFields{}}));
    EXPECT_EQ(db->scalar("SELECT referencia_gis FROM Recepcion_Tplus").toString(), "1000");
}

TEST_P(AnalyzerStore, HeaderErrorStoresNothingAndStartsNothing) {
    EXPECT_THROW(analyse(reportText("0A12", "01", {RecordFields{}})), OperationError);
    EXPECT_EQ(memo.size(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recepcion_Tplus"), 0);
    EXPECT_TRUE(starts.empty());
}

TEST_P(AnalyzerStore, MarkersAreCaseSensitiveAndTriedInOrder) {
    struct Case {
        QString text;
        bool logger, ecu, psr, otherCase;
    };
    const QString ecu = QStringLiteral("ECU=0001RTC=08/05/07,08:40NUM1=1NUM2=2PST=0800PDur=01"
                                       "PRT=1200PDay=7FRT=0930RD=05LSC=1FREQ=0060S/N=000001");
    const Case cases[] = {
        {reportText("0012", "01", {RecordFields{}}), true, false, false, false},
        {reportText("0012", "01", {RecordFields{}}) + ecu, true, true, false, false},
        {ecu, false, true, false, false},
        {"VESK0012,01" + RecordFields{}.text(), false, false, false, true},
        {"ecu=0001", false, false, false, true},
        {"hello", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const AnalysisOutcome o = analyse(c.text);
        EXPECT_EQ(o.loggerReport, c.logger);
        EXPECT_EQ(o.ecuReport, c.ecu);
        EXPECT_EQ(o.psrReport, c.psr);
        EXPECT_EQ(o.markerInOtherCase, c.otherCase);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Repetidor"), 1); // the second ECU text updated it
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recepcion_Tplus"), 2);
}

} // namespace

TPLUS_ON_BOTH_ENGINES(AnalyzerStore);
