// Throws from an event handler under ErrorApplication, then shows that the
// next event still runs.
#include "error_application.h"
#include "io_error.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    tplus::ErrorApplication app(argc, argv);
    QTimer::singleShot(0, [] { throw tplus::IoError(tplus::cannotCreateFileText("x", "broken")); });
    QTimer::singleShot(10, [] {
        std::printf("went on\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}
