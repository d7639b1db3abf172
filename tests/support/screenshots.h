#pragma once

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

} // namespace tplus::test
