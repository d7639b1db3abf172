#include "application_start.h"

#include "error_hub.h"
#include "program_directory.h"
#include "program_directory_check.h"
#include "program_log.h"
#include "shared_file_modes.h"
#include "termination_signals.h"

namespace tplus {

std::unique_ptr<ErrorApplication> startApplication(int& argc, char** argv,
                                                   const StartOptions& options, int& exitCode) {
    std::optional<int> code = answerHelpOrVersion(argc, argv, options.usage);
    if (!code && options.settingsCheck)
        code = answerSettingsCheck(argc, argv, options.settingsCheck);
    // Qt's own options are the application object's; any other is checked
    // before a graphical part can abort for want of a display.
    if (!code)
        code = refuseUnknownOptions(argumentsWithoutQtOptions(argc, argv), options.usage);
    if (!code)
        code = refuseMissingDisplay(argc, argv, options.headless);
    if (code) {
        exitCode = *code;
        return nullptr;
    }
    if (options.logArea)
        setUpProgramLog(options.logArea());
    if (options.beforeApplication)
        options.beforeApplication();
    auto app = std::make_unique<ErrorApplication>(argc, argv);
    if (const auto unusable = refuseUnusableProgramDirectory(options.requiredFiles)) {
        exitCode = *unusable;
        return nullptr;
    }
    shareWhatThisProgramMakes(programDirectory());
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
