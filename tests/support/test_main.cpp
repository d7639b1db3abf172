#include "regional_settings.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Tests run with a QApplication (offscreen unless told otherwise) and with
// day-first regional settings pinned, whatever the machine's locale.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) {
            testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tplus::RegionalSettings pinned;
    pinned.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    pinned.longTimeFormat = QStringLiteral("HH:mm:ss");
    pinned.decimalSeparator = QLatin1Char(',');
    tplus::RegionalSettings::setCurrent(pinned);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
