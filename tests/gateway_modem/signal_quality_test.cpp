#include "gateway_status.h"
#include "signal_quality.h"

#include "program_dir_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tplus::gateway {
namespace {

struct AnswerCase {
    const char* name;
    QByteArray answer;
    bool answered;
    std::optional<SignalQuality> reading;
};

TEST(GatewaySignalQualityAnswer, ReadingAndFinalResult) {
    const AnswerCase cases[] = {
        {"echo, reading, OK", "AT+CSQ\r\r\n+CSQ: 21,0\r\n\r\nOK\r\n", true, SignalQuality{21, 0}},
        {"no space", "\r\n+CSQ:5,7\r\n\r\nOK\r\n", true, SignalQuality{5, 7}},
        {"not known", "\r\n+CSQ: 99,99\r\n\r\nOK\r\n", true, SignalQuality{99, 99}},
        {"reading still without its OK", "\r\n+CSQ: 21,0\r\n", false, SignalQuality{21, 0}},
        {"OK not ended yet", "\r\n+CSQ: 21,0\r\n\r\nOK", false, SignalQuality{21, 0}},
        {"refused", "AT+CSQ\r\r\nERROR\r\n", true, std::nullopt},
        {"device error", "\r\n+CME ERROR: 10\r\n", true, std::nullopt},
        {"one field", "\r\n+CSQ: 21\r\n\r\nOK\r\n", true, std::nullopt},
        {"not numbers", "\r\n+CSQ: a,b\r\n\r\nOK\r\n", true, std::nullopt},
        {"negative", "\r\n+CSQ: -1,0\r\n\r\nOK\r\n", true, std::nullopt},
        {"nothing", "", false, std::nullopt},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(signalQualityAnswered(c.answer), c.answered);
        EXPECT_EQ(parseSignalQuality(c.answer), c.reading);
    }
}

TEST(GatewaySignalQualityAnswer, TextGivesTheLevelInDbm) {
    EXPECT_EQ(signalQualityText({0, 0}), "0 (-113 dBm), bit error rate 0");
    EXPECT_EQ(signalQualityText({21, 3}), "21 (-71 dBm), bit error rate 3");
    EXPECT_EQ(signalQualityText({31, 99}), "31 (-51 dBm), bit error rate unknown (99)");
    EXPECT_EQ(signalQualityText({99, 99}), "unknown (99), bit error rate unknown (99)");
}

// Not asked, asked without a reading, and a reading: each survives the file
// and is told apart by pellinor --status.
TEST(GatewaySignalQualityStatus, FileAndReportTellTheThreeStatesApart) {
    struct Case {
        const char* name;
        bool asked;
        std::optional<SignalQuality> reading;
        const char* line;
    };
    const Case cases[] = {
        {"off", false, std::nullopt, "Signal quality:     not asked\n"},
        {"no answer", true, std::nullopt, "Signal quality:     no answer\n"},
        {"reading", true, SignalQuality{17, 2},
         "Signal quality:     17 (-79 dBm), bit error rate 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProgramDir dir(false);
        StatusRecorder recorder(dir.file(kStatusFileName));
        StatusRecorder::Tick tick;
        tick.portOpened = tick.modemAnswered = true;
        tick.checkInterval = 300000;
        tick.signalAsked = c.asked;
        tick.signal = c.reading;
        recorder.record(tick);
        QFile file(dir.file(kStatusFileName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray json = file.readAll();
        EXPECT_EQ(json.contains("signalQuality"), c.asked) << json.toStdString();
        const std::optional<GatewayStatus> back = parseStatusJson(json, nullptr);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->signalAsked, c.asked);
        EXPECT_EQ(back->signal, c.reading);
        const QString report = statusReport(*back, back->lastCycle);
        EXPECT_TRUE(report.contains(QLatin1String(c.line))) << report.toStdString();
        EXPECT_TRUE(report.startsWith("Gateway: ok\n")) << "a reading never fails the cycle";
    }
}

} // namespace
} // namespace tplus::gateway
