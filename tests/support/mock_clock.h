#pragma once

#include "clock.h"

#include <QDateTime>

namespace tplus::test {

// Sets the programs' clock to a time of the test's choosing for as long as it
// lives; the system clock is back when it goes.
class MockClock {
public:
    explicit MockClock(QDateTime now) : m_now(std::move(now)) {
        Clock::setNowFunction([this] { return m_now; });
    }
    ~MockClock() { Clock::setNowFunction({}); }
    MockClock(const MockClock&) = delete;
    MockClock& operator=(const MockClock&) = delete;

    void set(const QDateTime& now) { m_now = now; }
    void advanceMSecs(qint64 milliseconds) { m_now = m_now.addMSecs(milliseconds); }

private:
    QDateTime m_now;
};

} // namespace tplus::test
