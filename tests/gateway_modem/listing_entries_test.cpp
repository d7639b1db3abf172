#include "case_name.h"
#include "escaped_line.h"
#include "listing_entries.h"
#include "modem_listing.h"

#include <gtest/gtest.h>

using namespace tplus::gateway;

namespace {

using tplus::test::PrintTo;

struct CodeCase {
    const char* line;
    bool code;
};

void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.line);
}

class GatewayUnsolicitedCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(GatewayUnsolicitedCode, TellsCodesFromTextsThatBeginLikeThem) {
    EXPECT_EQ(isUnsolicitedCode(GetParam().line), GetParam().code) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Gateway, GatewayUnsolicitedCode,
    ::testing::Values(CodeCase{"RING", true}, CodeCase{"+CMTI: \"SM\",3", true},
                      CodeCase{"+CMTI: \"ME\", 12", true}, CodeCase{"^RSSI:17", true},
                      CodeCase{"^RSSI: 17", true}, CodeCase{"+CREG: 1", true},
                      CodeCase{"+CREG: 1,\"00C3\",\"0010\"", true}, CodeCase{"+CGREG: 0", true},
                      CodeCase{"^BOOT:1,0,0,0,6", true}, CodeCase{"+CIEV: 2,3", true},
                      CodeCase{"NO CARRIER", true}, CodeCase{"+CPIN: READY", true},
                      CodeCase{"RING the bell", false}, CodeCase{"RINGS", false},
                      CodeCase{"+CREG: 1 ok", false}, CodeCase{"^RSSI:17 vesk", false},
                      CodeCase{"vesk0000123405", false}, CodeCase{"", false},
                      CodeCase{"+CMTI: \"SM\",3 later", false}, CodeCase{"OK", false}));

struct ParseCase {
    const char* name;
    QByteArray output;       // bytes the modem sent
    QList<QByteArray> texts; // the entries' texts, in order
    QList<bool> complete;    // and whether each arrived whole
    bool finished;           // the listing's final result arrived
};

const QByteArray h1 = "+CMGL: 1,\"REC UNREAD\",\"+34600111222\",,\"08/05/07,08:40:12+08\"";
const QByteArray h2 = "+CMGL: 2,\"REC READ\",\"+34600111333\",,\"08/05/07,08:41:12+08\"";

class GatewayModemOutput : public ::testing::TestWithParam<ParseCase> {};

TEST_P(GatewayModemOutput, EntriesCountOnlyWhenTheirWholeTextArrived) {
    const ParseCase& c = GetParam();
    ModemListing listing;
    listing.appendLine("24/12/2026");
    // The modem's bytes arrive in pieces with a gateway line in between,
    // which must not split them.
    const qsizetype half = c.output.size() / 2;
    listing.appendReceived(c.output.left(half));
    listing.appendLine(QByteArray());
    listing.appendReceived(c.output.mid(half));
    const ParsedListing parsed = listing.parse();
    QList<QByteArray> texts;
    QList<bool> complete;
    for (const ListingEntry& entry : parsed.entries) {
        EXPECT_TRUE(entry.fromModem);
        texts << entry.text;
        complete << entry.complete;
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(complete, c.complete);
    EXPECT_EQ(parsed.finished, c.finished);
    EXPECT_TRUE(parsed.textModeRefusal.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Gateway, GatewayModemOutput,
    ::testing::Values(
        ParseCase{"Whole",
                  "at+cmgl=\"all\"\r\r\n" + h1 + "\r\nvesk 1\r\n" + h2 + "\r\nold\r\n\r\nOK\r\n",
                  {"vesk 1", "old"},
                  {true, true},
                  true},
        ParseCase{"FramedCodeAfterHeader",
                  "\r\n" + h1 + "\r\n\r\n+CMTI: \"SM\",3\r\nvesk 1\r\n\r\nOK\r\n",
                  {"vesk 1"},
                  {true},
                  true},
        ParseCase{"BareCodeAfterHeader",
                  "\r\n" + h1 + "\r\n^RSSI:17\r\nvesk 1\r\n\r\nOK\r\n",
                  {"vesk 1"},
                  {true},
                  true},
        ParseCase{"CodeLikeTextAlone",
                  "\r\n" + h1 + "\r\nRING\r\n" + h2 + "\r\nRING\r\n\r\nOK\r\n",
                  {"RING", "RING"},
                  {true, true},
                  true},
        ParseCase{"EmptyTextThenCode",
                  "\r\n" + h1 + "\r\n\r\n\r\nRING\r\n\r\nOK\r\n",
                  {""},
                  {true},
                  true},
        ParseCase{"CutInTheText",
                  "\r\n" + h1 + "\r\nvesk 1\r\n" + h2 + "\r\nvesk 00",
                  {"vesk 1", "vesk 00"},
                  {true, false},
                  false},
        ParseCase{"CutAfterTheText", "\r\n" + h1 + "\r\nvesk 1\r\n", {"vesk 1"}, {false}, false},
        ParseCase{"CutInTheHeader",
                  "\r\n" + h1 + "\r\nvesk 1\r\n+CMGL: 2,\"REC UN",
                  {"vesk 1", ""},
                  {true, false},
                  false},
        ParseCase{"NothingStored", "at+cmgl=\"all\"\r\r\nOK\r\n", {}, {}, true},
        ParseCase{"NoAnswer", "at+cmgl=\"all\"\r", {}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GatewayModemOutputRefusal, TextModeRefusedAndPduListingGiveNoEntries) {
    ModemListing listing;
    listing.appendReceived("at+cmgf=1\r\r\nERROR\r\nat+cmgl=\"all\"\r\r\n+CMGL: 1,0,,24\r\n"
                           "07914356060013F1040B914356\r\n\r\nOK\r\n");
    const ParsedListing parsed = listing.parse();
    EXPECT_TRUE(parsed.entries.isEmpty());
    EXPECT_EQ(parsed.textModeRefusal, "ERROR");

    ModemListing silentRefusal;
    silentRefusal.appendReceived("\r\n+CMGL: 3,1,,24\r\n0791AB\r\n\r\nOK\r\n");
    EXPECT_EQ(silentRefusal.parse().textModeRefusal, "PDU listing: +CMGL: 3,1,,24");
}

TEST(GatewayListingIdentity, SameSmsWhetherUnreadOrRead) {
    ModemListing first;
    first.appendReceived("\r\n" + h1 + "\r\nvesk 1\r\n\r\nOK\r\n");
    QByteArray read = h1;
    read.replace("REC UNREAD", "REC READ");
    ModemListing later;
    later.appendReceived("\r\n" + read + "\r\nvesk 1\r\n\r\nOK\r\n");
    ModemListing otherText;
    otherText.appendReceived("\r\n" + read + "\r\nvesk 2\r\n\r\nOK\r\n");
    const QByteArray identity = first.parse().entries.value(0).identity();
    EXPECT_EQ(identity, "1\t+34600111222\t08/05/07,08:40:12+08\tvesk 1");
    EXPECT_EQ(later.parse().entries.value(0).identity(), identity);
    EXPECT_NE(otherText.parse().entries.value(0).identity(), identity);
}

TEST(GatewayEscapedLine, EveryByteComesBack) {
    for (const QByteArray& bytes :
         {QByteArray("plain"), QByteArray("lone\rCR"), QByteArray("lone\nLF"),
          QByteArray("a\\r not a CR"), QByteArray("tab\there\\"), QByteArray("\r\n\\\t"),
          QByteArray("\xf1\x80 8-bit")}) {
        const QByteArray line = escapeLine(bytes);
        EXPECT_FALSE(line.contains('\r') || line.contains('\n') || line.contains('\t'));
        EXPECT_EQ(unescapeLine(line), bytes);
    }
}

} // namespace
