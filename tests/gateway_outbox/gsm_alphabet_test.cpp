#include "case_name.h"
#include "gsm_alphabet.h"

#include <gtest/gtest.h>

namespace tplus::gateway {
namespace {

using tplus::test::PrintTo;

struct GsmCase {
    const char* name;
    QByteArray ansi; // Windows-1252
    QByteArray septets;
    QString error;
};

class GsmConversion : public testing::TestWithParam<GsmCase> {};

TEST_P(GsmConversion, TextBecomesSeptetsOrSaysWhyNot) {
    const GsmCase& c = GetParam();
    const GsmText text = toGsmText(c.ansi);
    EXPECT_EQ(text.septets, c.septets);
    EXPECT_EQ(text.error, c.error);
}

const QByteArray k160(160, 'a');
const QByteArray k80Euro = QByteArray(80, '\x80');

INSTANTIATE_TEST_SUITE_P(
    Texts, GsmConversion,
    testing::Values(
        GsmCase{"PlainAscii", "Fuga 12;ok", "Fuga 12;ok", {}},
        // The characters whose code differs from ASCII and Latin-1.
        GsmCase{"ChangedMeaning", "A\xF1o @$_", QByteArray("A\x7Do \x00\x02\x11", 7), {}},
        GsmCase{"Latin",
                "\xA3\xA5\xE8\xE9\xA7\xBF\xA1\xDF\xC7\xE0",
                "\x01\x03\x04\x05\x5F\x60\x40\x1E\x09\x7F",
                {}},
        GsmCase{"Extension",
                "\x80[~]|^{}\\",
                "\x1B\x65\x1B\x3C\x1B\x3D\x1B\x3E\x1B\x40\x1B\x14\x1B\x28\x1B\x29\x1B\x2F",
                {}},
        GsmCase{"Backtick",
                "a`b",
                {},
                "The text holds \"`\" (U+0060), which the GSM alphabet cannot carry"},
        GsmCase{"AccentNotCarried",
                "caf\xE2",
                {},
                "The text holds \"\u00E2\" (U+00E2), which the GSM alphabet cannot carry"},
        GsmCase{"Tab", "a\tb", {}, "The text holds U+0009, which the GSM alphabet cannot carry"},
        GsmCase{"OneSms", k160, k160, {}},
        GsmCase{"OneTooMany",
                k160 + "a",
                {},
                "The text is 161 characters in the GSM alphabet; one SMS carries 160"},
        GsmCase{"ExtensionCountsTwo", k80Euro, QByteArray("\x1B\x65").repeated(80), {}},
        GsmCase{"ExtensionOverTheEdge",
                QByteArray(79, 'a') + QByteArray(41, '\x80'),
                {},
                "The text is 161 characters in the GSM alphabet; one SMS carries 160"}),
    [](const testing::TestParamInfo<GsmCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tplus::gateway
