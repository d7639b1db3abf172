#include "pause.h"

#include <QThread>

namespace tplus {

namespace {

PauseFunction& current() {
    static PauseFunction value;
    return value;
}

} // namespace

void realPause(int milliseconds) {
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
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
