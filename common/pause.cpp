#include "pause.h"

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tplus {

namespace {

PauseFunction& current() {
    static PauseFunction value;
    return value;
}

std::atomic<bool> g_ending{false};

void warnOnce(const QString& factor) {
    static bool warned = false;
    if (warned)
        return;
    warned = true;
    std::fprintf(stderr, "%s=\"%s\" is not a factor of 0 or more; the pauses keep their length\n",
                 kPauseScaleVariable, factor.toLocal8Bit().constData());
}

} // namespace

int scaledPause(int milliseconds, const QString& factor) {
    if (factor.isEmpty())
        return milliseconds;
    bool ok = false;
    const double scale = factor.toDouble(&ok);
    if (!ok || !std::isfinite(scale) || scale < 0) {
        warnOnce(factor);
        return milliseconds;
    }
    const double scaled = std::min(milliseconds * scale, double(std::numeric_limits<int>::max()));
    return static_cast<int>(std::lround(scaled));
}

int scaledPause(int milliseconds) {
    return scaledPause(milliseconds, qEnvironmentVariable(kPauseScaleVariable));
}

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
        realPause(scaledPause(milliseconds));
}

void setPauseFunction(PauseFunction function) {
    current() = std::move(function);
}

} // namespace tplus
