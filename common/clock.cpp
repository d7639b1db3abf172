#include "clock.h"

namespace tplus {

namespace {

Clock::NowFunction& nowFunction() {
    static Clock::NowFunction value;
    return value;
}

} // namespace

QDateTime Clock::currentDateTime() {
    return nowFunction() ? nowFunction()() : QDateTime::currentDateTime();
}

QDate Clock::currentDate() {
    return currentDateTime().date();
}

void Clock::setNowFunction(NowFunction now) {
    nowFunction() = std::move(now);
}

} // namespace tplus
