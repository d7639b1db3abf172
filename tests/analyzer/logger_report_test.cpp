#include "analyzer_fixture.h"
#include "io_error.h"
#include "logger_report.h"

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::analyzer;
using tplus::test::RecordFields;
using tplus::test::reportText;

namespace {

TEST(AnalyzerLoggerReport, WorkedExampleGivesTheMemoWordForWord) {
    QStringList memo;
    const LoggerReport report =
        decodeLoggerReport(reportText("0012", "01", {RecordFields{}}), memo);
    const QStringList expected{"Serial SMS repeater: 12 (0012)",
                               "Número de tarvolin en base de datos: 1",
                               "",
                               "Serial T+: 4080073 (3E41C9)",
                               "Batería: Batería baja",
                               "Fuga: Sí",
                               "Test Mode: No",
                               "Nivel T+: 100 (64)",
                               "Dispersión T+: 20 (14)",
                               "Leído: 20:14  5/3/8",
                               "Intensidad de GSM: 4C"};
    EXPECT_EQ(memo, expected);
    ASSERT_EQ(report.records.size(), 1u);
    const LoggerRecord& r = report.records[0];
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.serial, 4080073u);
    EXPECT_EQ(r.leak, 1);
    EXPECT_EQ(r.level, 100);
    EXPECT_EQ(r.spread, 20);
    EXPECT_EQ(r.readingDate, "5/3/8");
    EXPECT_EQ(report.header.repeaterSerial, 12);
}

TEST(AnalyzerLoggerReport, StatusBitsGiveBatteryLeakAndTestMode) {
    struct Case {
        const char* status;
        const char* battery;
        const char* leak;
        const char* test;
    };
    const Case cases[] = {
        {"00", "Batería normal", "No", "No"}, {"80", "Batería baja", "No", "No"},
        {"20", "Batería normal", "Sí", "No"}, {"10", "Batería normal", "No", "Sí"},
        {"4F", "Batería normal", "No", "No"}, {"f0", "Batería baja", "Sí", "Sí"}};
    for (const Case& c : cases) {
        RecordFields fields;
        fields.status = c.status;
        QStringList memo;
        const LoggerRecord r = decodeLoggerRecord(reportText("0012", "01", {fields}), 0, memo);
        SCOPED_TRACE(c.status);
        ASSERT_GE(memo.size(), 5);
        EXPECT_EQ(memo[2], QStringLiteral("Batería: %1").arg(QString::fromUtf8(c.battery)));
        EXPECT_EQ(memo[3], QStringLiteral("Fuga: %1").arg(QString::fromUtf8(c.leak)));
        EXPECT_EQ(memo[4], QStringLiteral("Test Mode: %1").arg(QString::fromUtf8(c.test)));
        EXPECT_EQ(r.leak, QString::fromUtf8(c.leak) == QStringLiteral("Sí") ? 1 : 0);
    }
}

TEST(AnalyzerLoggerReport, RecordsAreGatedByCountLengthAndCommas) {
    const QString one = RecordFields{}.text();
    struct Case {
        const char* name;
        QString text;
        int count;
        std::vector<int> offsets;
    };
    const QString header = QStringLiteral("vesk0012,01");
    const Case cases[] = {
        {"count 0, comma at 39", header + one + one, 0, {27}},
        {"exactly 20 characters", (header + one).left(20), 1, {}},
        {"21 characters", (header + one).left(21), 1, {0}},
        {"150 characters, commas up to 147",
         (header + one + one + one + one + one + one).left(150),
         1,
         {0, 27, 54, 81, 108}},
        {"a whole sixth record",
         header + one + one + one + one + one + one,
         1,
         {0, 27, 54, 81, 108}},
        {"no comma at 66", header + one + one + QStringLiteral(";") + one.mid(1), 1, {0, 27}},
        {"comma at 93 without one at 66",
         header + one + one + QStringLiteral(";") + one.mid(1) + one,
         1,
         {0, 27, 81}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loggerRecordOffsets(c.text, c.count), c.offsets);
    }
}

TEST(AnalyzerLoggerReport, DecodingStopsAtTheFirstFieldThatIsNoNumber) {
    struct Case {
        const char* name;
        QString text;
        int memoLines; // lines added by the record
        const char* failure;
        const char* says; // what the failure names
    };
    RecordFields badLevel;
    badLevel.level = "G4";
    RecordFields badMinute;
    badMinute.minute = "0x";
    RecordFields badSerial;
    badSerial.serialHigh = " 3";
    const QString header = QStringLiteral("vesk0012,01");
    const Case cases[] = {
        {"21 characters: the serial runs to character 26",
         (header + RecordFields{}.text()).left(21), 0, "serial",
         "high part (characters 25 to 26) is missing: the text has only 21 characters"},
        {"text ends inside the minute", (header + RecordFields{}.text()).left(37), 7, "minute",
         "(characters 37 to 38) is missing: the text has only 37 characters"},
        {"level G4", reportText("0012", "01", {badLevel}), 5, "level",
         "\"G4\" (characters 21 to 22) is not a hexadecimal number"},
        {"minute 0x", reportText("0012", "01", {badMinute}), 7, "minute", "\"0x\""},
        {"serial with a blank", reportText("0012", "01", {badSerial}), 0, "serial", "\" 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList memo;
        const LoggerRecord r = decodeLoggerRecord(c.text, 0, memo);
        EXPECT_FALSE(r.complete);
        EXPECT_TRUE(r.failure.startsWith(QLatin1String(c.failure))) << r.failure.toStdString();
        EXPECT_TRUE(r.failure.contains(QLatin1String(c.says))) << r.failure.toStdString();
        EXPECT_EQ(memo.size(), c.memoLines);
    }
}

TEST(AnalyzerLoggerReport, EveryRecordShowsTheGsmIntensityOfCharacters27And28) {
    RecordFields second = tplus::test::recordFor("00", "1234");
    second.gsm = "99";
    QStringList memo;
    decodeLoggerReport(reportText("0012", "01", {RecordFields{}, second}), memo);
    EXPECT_EQ(memo.count(QStringLiteral("Intensidad de GSM: 4C")), 2);
    EXPECT_FALSE(memo.contains(QStringLiteral("Intensidad de GSM: 99")));
}

TEST(AnalyzerLoggerReport, SerialHighPartFirst) {
    QStringList memo;
    const LoggerRecord r = decodeLoggerRecord(
        reportText("0012", "01", {tplus::test::recordFor("00", "1234")}), 0, memo);
    EXPECT_EQ(r.serial, 4660u);
    EXPECT_TRUE(memo.contains(QStringLiteral("Serial T+: 4660 (001234)")));
    const LoggerRecord largest = decodeLoggerRecord(
        reportText("0012", "01", {tplus::test::recordFor("FF", "FFFF")}), 0, memo);
    EXPECT_EQ(largest.serial, 16777215u);
}

TEST(AnalyzerLoggerReport, HeaderThatIsNoNumberIsAnError) {
    const QString rest = QStringLiteral(",01") + RecordFields{}.text();
    struct Case {
        QString text;
        const char* mentions;
    };
    const Case cases[] = {{"vesk00A2" + rest, "00A2"},
                          {"vesk 012" + rest, " 012"},
                          {"vesk0012,G1" + RecordFields{}.text(), "G1"},
                          {"vesk", "characters 5 to 8 of the logger report) is missing: the "
                                   "text has only 4 characters"},
                          {"vesk0012,1", "characters 10 and 11 of the logger report) is "
                                         "missing: the text has only 10 characters"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringList memo;
        try {
            decodeLoggerReport(c.text, memo);
            ADD_FAILURE() << "no error";
        } catch (const OperationError& error) {
            EXPECT_TRUE(error.text().contains(QLatin1String(c.mentions))) << error.what();
        }
    }
}

} // namespace
