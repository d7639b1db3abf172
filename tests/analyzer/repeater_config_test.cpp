#include "analyzer_fixture.h"
#include "io_error.h"
#include "repeater_config.h"
#include "repeater_store.h"

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::analyzer;

namespace {

const QString kEcuText =
    QStringLiteral("ECU=00A1RTC=08/05/07,08:40NUM1=999000111NUM2=999000222PST=0800PDur=0A"
                   "PRT=1200PDay=7FRT=0930RD=05LSC=1FREQ=0060S/N=3E41C9");

// The 71 characters after the second ">": pday, pst, prt, pdur, report days,
// report time, lsc, 28 unused, freq, 5 unused, serial.
const QString kPsrFixed = QStringLiteral("1111111") + "08:00" + "12:00" + "010" + "0111110" +
                          "09:30" + "1" + "AAAAAAAA" + "BBBBBBBB" + "C" + "DDD" + "EEE" + "60" +
                          "FFFFF" + "12345678";

QStringList values(const RepeaterConfig& c) {
    return {c.ecu,  c.rtc,        c.num1,      c.num2, c.pst,  c.pdur,  c.prt,
            c.pday, c.reporttime, c.reportday, c.lsc,  c.freq, c.serial};
}

TEST(AnalyzerRepeaterConfig, KeyValueForm) {
    ASSERT_EQ(kPsrFixed.size(), 71);
    const RepeaterConfig c = decodeEcuText(kEcuText);
    // "RT=" is first found at the end of "PRT=".
    EXPECT_EQ(values(c), QStringList({"161", "08/05/07,08:40", "999000111", "999000222", "0800",
                                      "10", "1200", "127", "1200", "5", "1", "0060", "4080073"}));
}

TEST(AnalyzerRepeaterConfig, KeyValueFormEdges) {
    struct Case {
        const char* name;
        QString text;
        const char* field;
        QString expected;
    };
    const Case cases[] = {
        {"hexadecimal 0010 is 16", QString(kEcuText).replace("ECU=00A1", "ECU=0010"), "ecu", "16"},
        {"report time key after PRT", QString(kEcuText).replace("PRT=1200", "PXX=1200"),
         "reporttime", "0930"},
        {"field cut short by the end",
         QStringLiteral("S/N=000001ECU=0001PDur=01PDay=01RD=01FREQ=6"), "freq", "6"},
        {"missing NUM2 gives empty numbers", QString(kEcuText).replace("NUM2=", "NUMX="), "num1",
         ""},
        {"missing key reads the text's start", QString(kEcuText).replace("LSC=", "LSX="), "lsc",
         "="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RepeaterConfig config = decodeEcuText(c.text);
        const std::map<QString, QString> byName{{"ecu", config.ecu},
                                                {"reporttime", config.reporttime},
                                                {"freq", config.freq},
                                                {"num1", config.num1},
                                                {"lsc", config.lsc}};
        EXPECT_EQ(byName.at(c.field), c.expected);
    }
}

TEST(AnalyzerRepeaterConfig, KeyValueHexadecimalFieldsMustBeNumbers) {
    for (const char* bad : {"ECU=00G1", "PDur=0Z", "PDay=Z7", "RD=-5", "S/N=3E41CX"}) {
        SCOPED_TRACE(bad);
        QString text = kEcuText;
        const QString key = QString::fromLatin1(bad).section('=', 0, 0) + '=';
        const qsizetype at = text.indexOf(key);
        ASSERT_GE(at, 0);
        text.replace(at, qstrlen(bad), QString::fromLatin1(bad));
        EXPECT_THROW(decodeEcuText(text), OperationError);
    }
}

TEST(AnalyzerRepeaterConfig, FixedWidthForm) {
    struct Case {
        const char* name;
        QString text;
        QStringList expected;
    };
    const QString front = QStringLiteral("xxPSR00A1080507,08:40:12");
    const Case cases[] = {
        {"both numbers, two characters to spare",
         front + "<999000111><999000222>" + kPsrFixed + "XY",
         {"161", "080507,08:40:12", "999000111", "999000222", "08:00", "010", "12:00", "1111111",
          "09:30", "0111110", "1", "60", "12345678"}},
        {"the last two characters of the text never reach the fields",
         front + "<999000111><999000222>" + kPsrFixed,
         {"161", "080507,08:40:12", "999000111", "999000222", "08:00", "010", "12:00", "1111111",
          "09:30", "0111110", "1", "60", "123456"}},
        {"no pair: empty numbers, the cuts still drop the last characters",
         front + kPsrFixed + "XY",
         {"161", "080507,08:40:12", "", "", "08:00", "010", "12:00", "1111111", "09:30", "0111110",
          "1", "60", "12345678"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(values(decodePsrText(c.text)), c.expected);
    }
    EXPECT_THROW(decodePsrText("PSR00G1" + kPsrFixed), OperationError);
}

class AnalyzerRepeaterStore : public tplus::test::AnalyzerOnBothEngines {
protected:
    void seedRepeater(const QString& serial, const QString& phone, const QString& ecu) {
        ASSERT_TRUE(db->exec("INSERT INTO Repetidor (nserie, telefono, Ecu) VALUES (?, ?, ?)",
                             {serial.isEmpty() ? QVariant() : QVariant(serial), phone, ecu}));
    }
    QStringList column(const QString& sql) {
        QStringList out;
        for (db::Query q = db->query(sql); !q.eof(); q.next())
            out << q.asText(0);
        return out;
    }
};

TEST_P(AnalyzerRepeaterStore, NewSerialIsInsertedEvenWhenThePhoneIsKnown) {
    seedRepeater("555", "0034999000", "1");
    EXPECT_EQ(ProcesaECU(*db, kEcuText, "0034999000"), RepeaterStoreOutcome::Inserted);
    db::Query row = db->query("SELECT Ecu, rtc, num1, num2, pst, pdur, prt, pday, reporttime, "
                              "reportday, lsc, freq, telefono, nserie FROM Repetidor "
                              "WHERE nserie = '4080073'");
    ASSERT_EQ(row.recordCount(), 1);
    QStringList stored;
    for (int i = 0; i < row.columnCount(); ++i)
        stored << row.asText(i);
    EXPECT_EQ(stored,
              QStringList({"161", "08/05/07,08:40", "999000111", "999000222", "0800", "10", "1200",
                           "127", "1200", "5", "1", "0060", "0034999000", "4080073"}));
    EXPECT_EQ(column("SELECT Ecu FROM Repetidor WHERE nserie = '555'"), QStringList{"1"});
}

TEST_P(AnalyzerRepeaterStore, KnownSerialUpdatesEveryRowOfThePhone) {
    seedRepeater("12345678", "0034999000", "1");
    seedRepeater("", "0034999000", "2");
    seedRepeater("777", "0034111222", "3");
    const QString text = "PSR00A1080507,08:40:12<999000111><999000222>" + kPsrFixed + "XY";
    EXPECT_EQ(ProcesaPSR(*db, text, "0034999000"), RepeaterStoreOutcome::Updated);
    EXPECT_EQ(column("SELECT Ecu FROM Repetidor ORDER BY telefono, nserie"),
              QStringList({"3", "161", "161"}));
    EXPECT_EQ(column("SELECT num2 FROM Repetidor WHERE telefono = '0034999000'"),
              QStringList({"999000222", "999000222"}));
    EXPECT_EQ(column("SELECT freq FROM Repetidor WHERE telefono = '0034111222'"), QStringList{""});
}

TEST_P(AnalyzerRepeaterStore, RepeaterFirstSeenHereIsUpdatedOnItsNextReport) {
    EXPECT_EQ(ProcesaECU(*db, kEcuText, "0034999000"), RepeaterStoreOutcome::Inserted);
    const QString later = QString(kEcuText).replace("PST=0800", "PST=0900");
    EXPECT_EQ(ProcesaECU(*db, later, "0034999000"), RepeaterStoreOutcome::Updated);
    EXPECT_EQ(column("SELECT pst FROM Repetidor"), QStringList{"0900"});
}

TEST_P(AnalyzerRepeaterStore, QuotesInValuesAreStoredAsSent) {
    const QString text = QString(kEcuText).replace("NUM1=999000111", "NUM1=9'; DROP TABLE x");
    EXPECT_EQ(ProcesaECU(*db, text, "0034'999"), RepeaterStoreOutcome::Inserted);
    EXPECT_EQ(column("SELECT num1 FROM Repetidor"), QStringList{"9'; DROP TABLE x"});
    EXPECT_EQ(column("SELECT telefono FROM Repetidor"), QStringList{"0034'999"});
}

} // namespace

TPLUS_ON_BOTH_ENGINES(AnalyzerRepeaterStore);
