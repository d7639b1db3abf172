#include "clock.h"
#include "mock_clock.h"

#include <gtest/gtest.h>

using namespace tplus;

TEST(CommonClock, FollowsTheSetTimeAndReturnsToTheSystemClock) {
    const QDateTime before = QDateTime::currentDateTime();
    {
        test::MockClock clock(QDateTime(QDate(2008, 3, 5), QTime(23, 59, 59, 500)));
        EXPECT_EQ(Clock::currentDateTime(), QDateTime(QDate(2008, 3, 5), QTime(23, 59, 59, 500)));
        clock.advanceMSecs(600); // across midnight: the date follows
        EXPECT_EQ(Clock::currentDate(), QDate(2008, 3, 6));
        EXPECT_EQ(Clock::currentDateTime().time(), QTime(0, 0, 0, 100));
    }
    const QDateTime after = Clock::currentDateTime();
    EXPECT_GE(after, before);
    EXPECT_LE(after, QDateTime::currentDateTime());
}
