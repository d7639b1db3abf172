#include "case_name.h"
#include "mail_entry.h"

#include <gtest/gtest.h>

namespace tplus::gateway {
namespace {

using tplus::test::PrintTo;

struct BodyCase {
    const char* name;
    const char* body;
    const char* joined;
    const char* number;
    const char* text;
};

class MailEntryParse : public testing::TestWithParam<BodyCase> {};

TEST_P(MailEntryParse, CutsNumberAndText) {
    const BodyCase& c = GetParam();
    const MailEntry entry = parseDataMail(QString::fromUtf8(c.body));
    EXPECT_EQ(entry.joinedBody.toStdString(), c.joined);
    EXPECT_EQ(entry.number.toStdString(), c.number);
    EXPECT_EQ(entry.text.toStdString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Mail, MailEntryParse,
    testing::Values(
        // 8 unused characters, the number up to "*", 7 after the "_", the text.
        BodyCase{"Standard", "GPRS0001+34600111222*0001_ABCDEFGvesk0012 data\r\n",
                 "GPRS0001+34600111222*0001_ABCDEFGvesk0012 data", "+34600111222", "vesk0012 data"},
        BodyCase{"LinesJoinedUpToEmptyLine",
                 "GPRS0001+3460\r\n0111222*0001_ABC\r\nDEFGvesk12\r\n\r\nsignature\r\n",
                 "GPRS0001+34600111222*0001_ABCDEFGvesk12", "+34600111222", "vesk12"},
        BodyCase{"LoneLineFeeds", "GPRS0001+3460\n0111222*_1234567vesk\n\nrest",
                 "GPRS0001+34600111222*_1234567vesk", "+34600111222", "vesk"},
        BodyCase{"FirstLineEmpty", "\r\nGPRS0001+34600111222*0001_ABCDEFGvesk\r\n", "", "", ""},
        BodyCase{"EightCharacters", "GPRS0001", "GPRS0001", "", ""},
        BodyCase{"NoStarNoUnderscore", "GPRS0001+34600111222 vesk0012 data",
                 "GPRS0001+34600111222 vesk0012 data", "", "11222 vesk0012 data"},
        BodyCase{"NoStar", "GPRS0001+34600111222_1234567vesk", "GPRS0001+34600111222_1234567vesk",
                 "", "vesk"},
        // A "_" within the first eight characters does not count.
        BodyCase{"UnderscoreInHeadIgnored", "GPRS_001+346*001_ABCDEFGECU 1",
                 "GPRS_001+346*001_ABCDEFGECU 1", "+346", "ECU 1"},
        BodyCase{"TextPastTheEnd", "GPRS0001+346*_abc", "GPRS0001+346*_abc", "+346", ""}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

TEST(MailEntry, HeaderIsAnUnreadListingEntryWithTheFixedStamp) {
    MailEntry entry;
    entry.number = QStringLiteral("+34600111222");
    entry.text = QStringLiteral("vesk1");
    EXPECT_EQ(entry.listingLines(),
              QStringList({QStringLiteral("+CMGL: 1,\"REC UNREAD\",\"+34600111222\",,\"08/05/07,"
                                          "08:40:12+08\""),
                           QStringLiteral("vesk1")}));
}

TEST(MailEntry, MarkerIsCaseSensitiveAnywhereInTheSubject) {
    EXPECT_TRUE(isDataMailSubject(QStringLiteral("**Dunmorel GPRS SMS Data**")));
    EXPECT_TRUE(isDataMailSubject(QStringLiteral("Fwd: **Dunmorel GPRS SMS Data** 12")));
    EXPECT_FALSE(isDataMailSubject(QStringLiteral("**DUNMOREL GPRS SMS DATA**")));
    EXPECT_FALSE(isDataMailSubject(QStringLiteral("*Dunmorel GPRS SMS Data*")));
    EXPECT_FALSE(isDataMailSubject(QString()));
}

} // namespace
} // namespace tplus::gateway
