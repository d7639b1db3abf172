#pragma once

#include "engine.h"

#include <QDir>
#include <QString>
#include <QWidget>

namespace tplus::test {

// Where the tests leave pictures of their windows for a person to look at:
// the folder TPLUS_SCREENSHOT_DIR names, none when it is not set.
inline QString screenshotFolder() {
    return qEnvironmentVariable("TPLUS_SCREENSHOT_DIR");
}

inline void keepScreenshot(QWidget& window, const QString& name) {
    const QString folder = screenshotFolder();
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(name));
}

// A case run on both engines keeps the picture of one run only: the
// parallel runs would write the same file.
inline void keepScreenshot(QWidget& window, const QString& name, Engine engine) {
    if (engine == Engine::Sqlite)
        keepScreenshot(window, name);
}

} // namespace tplus::test
