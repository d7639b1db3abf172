#include "day_count.h"
#include "regional_settings.h"
#include "short_date.h"
#include "timestamp_name.h"

#include <gtest/gtest.h>

using namespace tplus;

TEST(CommonDayCount, KnownDaysBothWays) {
    struct Case {
        QDate date;
        int day;
    } cases[] = {{{1899, 12, 30}, 0},
                 {{1900, 1, 1}, 2},
                 {{2008, 3, 5}, 39512},
                 {{2009, 12, 1}, 40148},
                 {{1899, 12, 29}, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(toDayNumber(c.date), c.day) << c.date.toString().toStdString();
        EXPECT_EQ(fromDayNumber(c.day), c.date);
    }
}

TEST(CommonDayCount, FractionIsTimeOfDay) {
    const QDateTime noon(QDate(2008, 3, 5), QTime(12, 0));
    EXPECT_DOUBLE_EQ(toDayCount(noon), 39512.5);
    const QDateTime t(QDate(2008, 3, 5), QTime(8, 40, 12, 250));
    EXPECT_EQ(fromDayCount(toDayCount(t)), t);
}

TEST(CommonTimestampName, GeneralNumberFormatWithEitherSeparator) {
    const QDateTime t(QDate(2008, 3, 5), QTime(6, 0));
    RegionalSettings comma = RegionalSettings::current();
    comma.decimalSeparator = QLatin1Char(',');
    RegionalSettings dot = comma;
    dot.decimalSeparator = QLatin1Char('.');
    EXPECT_EQ(timestampName(t, comma), QStringLiteral("39512,25"));
    EXPECT_EQ(timestampName(t, dot), QStringLiteral("39512.25"));
    // Midnight has no fraction at all.
    EXPECT_EQ(timestampName(QDateTime(QDate(2008, 3, 5), QTime(0, 0)), dot),
              QStringLiteral("39512"));
    // At most 15 significant digits.
    const QString name = timestampName(QDateTime(QDate(2008, 3, 5), QTime(8, 40, 12, 7)), dot);
    EXPECT_LE(QString(name).remove(QLatin1Char('.')).size(), 15) << name.toStdString();
    EXPECT_TRUE(name.startsWith(QLatin1String("39512.3612"))) << name.toStdString();
}

TEST(CommonTimestampName, NamesOneMillisecondApartDiffer) {
    const QDateTime t(QDate(2026, 12, 24), QTime(23, 59, 59, 998));
    EXPECT_NE(timestampName(t), timestampName(t.addMSecs(1)));
    EXPECT_NE(timestampName(t.addMSecs(1)), timestampName(t.addMSecs(2)));
}

TEST(CommonRegionalSettings, DayFirstRule) {
    struct Case {
        const char* locale;
        const char* shortDate;
        QChar decimal;
    } cases[] = {
        {"es_ES", "d/M/yy", QLatin1Char(',')},     {"en_GB", "dd/MM/yyyy", QLatin1Char('.')},
        {"en_US", "dd/MM/yyyy", QLatin1Char('.')}, // month-first: replaced
        {"C", "dd/MM/yyyy", QLatin1Char('.')},     // not numeric: replaced
        {"de_DE", "dd.MM.yy", QLatin1Char(',')},
    };
    for (const Case& c : cases) {
        const RegionalSettings s =
            RegionalSettings::fromLocale(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(s.shortDateFormat, QString::fromLatin1(c.shortDate)) << c.locale;
        EXPECT_EQ(s.decimalSeparator, c.decimal) << c.locale;
        EXPECT_FALSE(s.longTimeFormat.contains(QLatin1Char('t'))) << c.locale;
    }
    EXPECT_EQ(RegionalSettings::fromLocale(QLocale::c()).longTimeFormat,
              QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(RegionalSettings::fromLocale(QLocale(QStringLiteral("es_ES"))).longTimeFormat,
              QStringLiteral("H:mm:ss"));
}

TEST(CommonShortDate, TextAndBack) {
    RegionalSettings es = RegionalSettings::fromLocale(QLocale(QStringLiteral("es_ES")));
    EXPECT_EQ(shortDateText(QDate(2008, 3, 5), es), QStringLiteral("5/3/08"));
    EXPECT_EQ(parseShortDate(QStringLiteral("5/3/08"), es), QDate(2008, 3, 5));
    EXPECT_EQ(shortDateText(QDate(2008, 3, 5)), QStringLiteral("05/03/2008")); // pinned settings
    EXPECT_EQ(parseShortDate(QStringLiteral("05/03/2008")), QDate(2008, 3, 5));
    EXPECT_FALSE(parseShortDate(QStringLiteral("31/02/2008")).isValid());
}

// Every day written in a two-digit-year form reads back as that day, the
// 29 February of 2000 (which 1900 lacks) included; what names no day stays invalid.
TEST(CommonShortDate, TwoDigitYearsReadBack) {
    const RegionalSettings es = RegionalSettings::fromLocale(QLocale(QStringLiteral("es_ES")));
    for (const QDate& day : {QDate(2000, 2, 29), QDate(2000, 3, 1), QDate(2004, 2, 29),
                             QDate(2099, 12, 31), QDate(2000, 1, 1)})
        EXPECT_EQ(parseShortDate(shortDateText(day, es), es), day)
            << shortDateText(day, es).toStdString();
    EXPECT_EQ(parseShortDate(QStringLiteral(" 29/2/00 "), es), QDate(2000, 2, 29));
    for (const char* noDay : {"29/2/01", "30/2/00", "29/2/0", "29/2/", "29/2/100"})
        EXPECT_FALSE(parseShortDate(QString::fromLatin1(noDay), es).isValid()) << noDay;
}
