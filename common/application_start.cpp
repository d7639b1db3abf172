#include "application_start.h"

#include "error_hub.h"
#include "program_log.h"
#include "termination_signals.h"

namespace tplus {

std::unique_ptr<ErrorApplication> startApplication(int& argc, char** argv,
                                                   const StartOptions& options, int& exitCode) {
    if (const auto code = answerHelpOrVersion(argc, argv, options.usage)) {
        exitCode = *code;
        return nullptr;
    }
    if (options.logArea)
        setUpProgramLog(options.logArea());
    if (options.beforeApplication)
        options.beforeApplication();
    auto app = std::make_unique<ErrorApplication>(argc, argv);
    if (const auto code = refuseUnknownOptions(app->arguments(), options.usage)) {
        exitCode = *code;
        return nullptr;
    }
    QApplication::setApplicationName(options.usage.name);
    QApplication::setQuitOnLastWindowClosed(options.quitOnLastWindowClosed);
    if (options.coreErrorsShown)
        setErrorHandler([](const QString& text) { ErrorApplication::showError(text); });
    exitCode = 0;
    return app;
}

int runApplication(ErrorApplication& app, std::function<void()> forceCheck) {
    handleTerminationSignals(
        &app, [] { QCoreApplication::quit(); }, std::move(forceCheck));
    return app.exec();
}

} // namespace tplus
