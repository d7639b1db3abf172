#include "patrol_line.h"

#include <gtest/gtest.h>

using namespace tplus::desktop;

namespace {

const QString kExample = QStringLiteral(
    R"(04080073,"AA ____ ____","REF-1","41,386/2,175","","","25/11/2009","L",45,12,"")");

} // namespace

TEST(PatrolLineParse, ExampleLineFieldByField) {
    const PatrolLine line = parsePatrolLine(kExample);
    EXPECT_EQ(line.serial, "04080073");
    EXPECT_EQ(line.reference, "REF-1");
    EXPECT_EQ(line.latitude, "41.386");
    EXPECT_EQ(line.longitude, "2.175");
    EXPECT_EQ(line.first.date, "25/11/2009");
    EXPECT_EQ(line.first.status, "1");
    EXPECT_EQ(line.first.level, "45");
    EXPECT_EQ(line.first.spread, "12");
    EXPECT_TRUE(line.further.isEmpty());
}

TEST(PatrolLineParse, CleanBlanksQuotesAndTrimsControlCharacters) {
    EXPECT_EQ(cleanPatrolField("\"  REF 1 \"\t"), "REF 1");
    EXPECT_EQ(cleanPatrolField("\"\""), "");
    EXPECT_EQ(cleanPatrolField("a\"b"), "a b");
}

TEST(PatrolLineParse, StatusLetters) {
    struct Case {
        const char* letter;
        const char* code;
    };
    for (const Case& c : {Case{"N", "0"}, Case{"A", "0"}, Case{"L", "1"}, Case{"F", "1"},
                          Case{"X", "X"}, Case{"l", "l"}, Case{"", ""}, Case{"2", "2"}})
        EXPECT_EQ(mapStatusLetter(c.letter), c.code) << c.letter;
}

TEST(PatrolLineParse, QuotedLastSpreadIsTheLastGroup) {
    // A last group whose spread is quoted and has no comma after it.
    const PatrolLine line = parsePatrolLine(QStringLiteral(
        R"(123456,"AA","R","1/2","","","25/11/2009","L",45,12,"26/11/2009","N",40,"9")"));
    ASSERT_EQ(line.further.size(), 1);
    EXPECT_EQ(line.further[0].date, "26/11/2009");
    EXPECT_EQ(line.further[0].status, "0");
    EXPECT_EQ(line.further[0].level, "40");
    EXPECT_EQ(line.further[0].spread, "9");
}

TEST(PatrolLineParse, UnquotedLastSpreadWithoutCommaIsEmpty) {
    // The reader takes a field up to its comma: without one the spread is
    // empty, which the database then refuses.
    const PatrolLine line = parsePatrolLine(QStringLiteral(
        R"(123456,"AA","R","1/2","","","25/11/2009","L",45,12,"26/11/2009","N",40,10)"));
    ASSERT_EQ(line.further.size(), 1);
    EXPECT_EQ(line.further[0].level, "40");
    EXPECT_EQ(line.further[0].spread, "");
}

TEST(PatrolLineParse, MissingCoordinatesCloseLeavesBothZero) {
    const PatrolLine line = parsePatrolLine(QStringLiteral("1234,a,b,c"));
    EXPECT_EQ(line.serial, "1234");
    EXPECT_EQ(line.reference, "b");
    EXPECT_EQ(line.latitude, "0");
    EXPECT_EQ(line.longitude, "0");
    EXPECT_EQ(line.first.date, "");
}

TEST(PatrolLineParse, HeaderLineCount) {
    const QString header1 = QStringLiteral(R"("Riduzuzaror Brenholt V5.2.0")");
    const QString header2 = QStringLiteral(
        R"("NoSeri","Ref","Coment1","Coment2","Ubicado","Recibido","Fecha","Estado","Nivel","Dispersion","Comentarios Usuario",)");
    struct Case {
        QStringList lines;
        int skipped;
    };
    const Case cases[] = {
        {{header1, header2, kExample}, 2},
        {{header1, "", "", header2, "", kExample}, 5},
        {{kExample, header2}, 0},
        {{"\"123\",x", kExample}, 0}, // a quote and three digits
        {{"ab", "", kExample}, 2},
        {{header1, header2}, 2},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(patrolHeaderLineCount(c.lines), c.skipped) << c.lines.join(" / ").toStdString();
}
