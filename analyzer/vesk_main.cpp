// vesk: analyses the message files of the program directory into the logger
// database, writes the exports of its mode and ends.
#include "analyzer_window.h"
#include "error_application.h"
#include "error_hub.h"
#include "program_directory.h"
#include "vesk_program.h"

#include <QDir>

int main(int argc, char** argv) {
    tplus::ErrorApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vesk"));
    QApplication::setQuitOnLastWindowClosed(false);
    QDir::setCurrent(tplus::programDirectory());
    tplus::setErrorHandler([](const QString& text) { tplus::ErrorApplication::showError(text); });
    // The core first, as the form's creation read the settings; the window
    // shows it and the pass timer starts with the hide timer.
    tplus::analyzer::VeskProgram program;
    program.readSettings();
    tplus::analyzer::TForm1 form(program);
    form.show();
    program.start();
    return app.exec();
}
