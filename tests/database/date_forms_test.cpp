#include "connection.h"
#include "date_forms.h"
#include "program_dir_fixture.h"

#include <gtest/gtest.h>

using namespace tplus;
using db::dateParam;

TEST(DatabaseDateForms, QuotedFormsParseDayFirst) {
    struct Case {
        const char* text;
        int day; // 0: refused
    } cases[] = {
        {"5/3/8", 39512},      {"05/03/2008", 39512}, {"5/3/2008", 39512}, {"05/03/08", 39512},
        {"25/11/2009", 40142}, {"1/12/9", 40148},     {"5.3.2008", 39512}, {"", 0},
        {"31/2/2008", 0},      {"5/13/2008", 0},      {"5/3", 0},          {"abc", 0},
        {"5/3/208", 0},        {"0/3/2008", 0},
    };
    for (const Case& c : cases) {
        const auto day = db::parseDateFormToDayNumber(QString::fromLatin1(c.text));
        if (c.day == 0)
            EXPECT_FALSE(day.has_value()) << c.text;
        else
            EXPECT_EQ(day.value_or(-1), c.day) << c.text;
    }
}

class DatabaseDates : public ::testing::Test {
protected:
    test::ProgramDir dir;
    std::unique_ptr<db::Connection> t = dir.open();

    bool storeReading(const QString& ref, const QVariant& fecha) {
        return t->exec(
            "INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, dispersion, "
            "estado, fecha) VALUES (?, 1, ?, 0, 0, 0, ?)",
            {dateParam("24/12/2026"), ref, fecha});
    }
};

TEST_F(DatabaseDates, AllQuotedFormsStoreTheSameDay) {
    for (const char* text : {"5/3/8", "05/03/2008", "5/3/2008"})
        ASSERT_TRUE(storeReading("A", dateParam(QString::fromLatin1(text)))) << text;
    db::Query q = t->query("SELECT fecha FROM Recepcion_Tplus");
    ASSERT_EQ(q.recordCount(), 3);
    for (; !q.eof(); q.next()) {
        EXPECT_EQ(q.asDayNumber(0), 39512);
        EXPECT_EQ(q.asDateText(0), QStringLiteral("05/03/2008"));
    }
}

TEST_F(DatabaseDates, EmptyOrImpossibleDatesAreRefused) {
    t->setQuietRefusals(true);
    EXPECT_FALSE(storeReading("A", dateParam("")));
    EXPECT_FALSE(storeReading("A", dateParam("30/2/2008")));
    EXPECT_FALSE(t->lastError().isEmpty());
    EXPECT_EQ(t->scalar("SELECT count(*) FROM Recepcion_Tplus").toInt(), 0);
}

TEST_F(DatabaseDates, DayNumberComparisonAndChronologicalOrder) {
    for (const char* text : {"6/3/2008", "5/3/2008", "1/1/2009", "28/2/2008", "31/12/2007"})
        ASSERT_TRUE(storeReading(QString::fromLatin1(text), dateParam(QString::fromLatin1(text))));
    db::Query later = t->query("SELECT referencia_gis FROM Recepcion_Tplus WHERE fecha > 39512 "
                               "ORDER BY fecha");
    ASSERT_EQ(later.recordCount(), 2);
    EXPECT_EQ(later.asText(0), QStringLiteral("6/3/2008"));
    later.next();
    EXPECT_EQ(later.asText(0), QStringLiteral("1/1/2009"));

    db::Query all = t->query("SELECT fecha FROM Recepcion_Tplus ORDER BY fecha DESC");
    QStringList order;
    for (; !all.eof(); all.next())
        order << all.asDateText(0);
    EXPECT_EQ(order,
              QStringList({"01/01/2009", "06/03/2008", "05/03/2008", "28/02/2008", "31/12/2007"}));
}
