// vesk: analyses the message files of the program directory into the logger
// database, writes the exports of its mode and ends.
#include "analyzer_window.h"
#include "error_application.h"
#include "error_hub.h"
#include "program_directory.h"

#include <QDir>

int main(int argc, char** argv) {
    tplus::ErrorApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vesk"));
    QApplication::setQuitOnLastWindowClosed(false);
    QDir::setCurrent(tplus::programDirectory());
    tplus::setErrorHandler([](const QString& text) { tplus::ErrorApplication::showError(text); });
    tplus::vesk::TForm1 form;
    form.show();
    return app.exec();
}
