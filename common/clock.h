#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

namespace tplus {

// The one source of "now" for every program. Production reads the system
// clock; tests set a time of their own (tests/support/mock_clock.h), so that
// captions, file names and storage days can be checked as exact texts.
class Clock {
public:
    static QDateTime currentDateTime();
    static QDate currentDate();

    using NowFunction = std::function<QDateTime()>;
    // Empty restores the system clock.
    static void setNowFunction(NowFunction now);
};

} // namespace tplus
