#pragma once

#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

namespace tplus::test {

// A timer of the check cycle or the window, found by its documented name.
inline QTimer& cycleTimer(const QObject& owner, const char* name) {
    auto* timer = owner.findChild<QTimer*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!timer)
        ADD_FAILURE() << "no timer named " << name;
    static QTimer none;
    return timer ? *timer : none;
}

} // namespace tplus::test
