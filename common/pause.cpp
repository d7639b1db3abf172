#include "pause.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

namespace tplus {

namespace {

PauseFunction& current() {
    static PauseFunction value;
    return value;
}

std::atomic<bool> g_ending{false};

} // namespace

void realPause(int milliseconds) {
    if (milliseconds <= 0)
        return;
    const QDeadlineTimer deadline(milliseconds);
    while (!g_ending && !deadline.hasExpired())
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(deadline.remainingTime(), 20)));
}

void endPauses() {
    g_ending = true;
}

void pause(int milliseconds) {
    if (current())
        current()(milliseconds);
    else
        realPause(milliseconds);
}

void setPauseFunction(PauseFunction function) {
    current() = std::move(function);
}

} // namespace tplus
