#include "problem_sink.h"
#include "regional_settings.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#ifndef _WIN32
#include <unistd.h>
#endif

// Tests run with a QApplication (offscreen unless told otherwise) and with
// day-first regional settings pinned, whatever the machine's locale. A problem
// or error report that no test asked for fails the test that caused it.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) {
            testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Accented file names and texts must not depend on the machine's locale,
    // here or in the programs the tests start.
    if (!qEnvironmentVariableIsSet("LC_ALL"))
        qputenv("LC_ALL", "C.UTF-8");
#ifndef _WIN32
    // The browser engine refuses to run as root with its sandbox on.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tplus::RegionalSettings pinned;
    pinned.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    pinned.longTimeFormat = QStringLiteral("HH:mm:ss");
    pinned.decimalSeparator = QLatin1Char(',');
    tplus::RegionalSettings::setCurrent(pinned);
    tplus::setProblemHandler(
        [](const QString& text) { ADD_FAILURE() << "Unexpected report: " << text.toStdString(); });
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
