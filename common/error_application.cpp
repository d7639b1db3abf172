#include "error_application.h"

#include "error.h"
#include "problem_sink.h"

#include <QMessageBox>

#include <exception>

namespace tplus {

ErrorApplication::ErrorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ErrorApplication::showsBoxes() {
    return QGuiApplication::platformName() != QLatin1String("offscreen") &&
           QGuiApplication::platformName() != QLatin1String("minimal");
}

void ErrorApplication::showError(const QString& text) {
    reportProblem(text);
    if (showsBoxes())
        QMessageBox::critical(nullptr, QApplication::applicationName(),
                              withControlCharactersEscaped(text), QMessageBox::Ok);
}

bool ErrorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showError(QString::fromStdString(error.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace tplus
