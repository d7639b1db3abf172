#include "pause.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace tplus;

namespace {

TEST(PauseScale, FactorOfTheEnvironmentTextScalesTheMilliseconds) {
    struct Case {
        int milliseconds;
        const char* factor;
        int expected;
    };
    const Case cases[] = {
        {3000, "", 3000},                              // unset: the real length
        {3000, "0", 0},                                // no pauses at all
        {3000, "0.001", 3},                            // a thousandth
        {1000, "0.5", 500},                            // half
        {7000, "2", 14000},                            // longer for demos
        {1, "0.4", 0},                                 // rounded to the nearest millisecond
        {1, "0.5", 1},       {3000, "abc", 3000},      // unreadable: unchanged
        {3000, "-1", 3000},                            // negative: unchanged
        {3000, "inf", 3000},                           // not a finite factor
        {3000, "nan", 3000}, {INT_MAX, "10", INT_MAX}, // never wraps round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        EXPECT_EQ(scaledPause(c.milliseconds, QString::fromLatin1(c.factor)), c.expected);
    }
}

// The factor changes how long the real sleep lasts, never what a program
// asks for: a recording pause still sees the nominal lengths.
TEST(PauseScale, InstalledPauseSeesTheNominalLength) {
    qputenv(kPauseScaleVariable, "0");
    std::vector<int> seen;
    setPauseFunction([&](int ms) { seen.push_back(ms); });
    pause(3000);
    pause(1000);
    setPauseFunction({});
    EXPECT_EQ(scaledPause(3000), 0);
    qunsetenv(kPauseScaleVariable);
    EXPECT_EQ(scaledPause(3000), 3000);
    EXPECT_EQ(seen, (std::vector<int>{3000, 1000}));
}

} // namespace
