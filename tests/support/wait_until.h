#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace tplus::test {

// Runs the event loop until done() holds or the time is up; returns done().
// Between rounds it sleeps pauseMs: tests of short timers poll finer.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs, int pauseMs = 20) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(pauseMs);
    }
    return done();
}

} // namespace tplus::test
