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

QString ErrorApplication::boxCaption() {
    if (const QWidget* active = QApplication::activeWindow())
        if (!active->window()->windowTitle().isEmpty())
            return active->window()->windowTitle();
    return QApplication::applicationName();
}

void ErrorApplication::showError(const QString& text) {
    reportProblem(text);
    // Over the window the operator works in, under its title.
    if (showsBoxes())
        QMessageBox::critical(QApplication::activeWindow(), boxCaption(),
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
