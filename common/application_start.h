#pragma once

#include "command_line.h"
#include "display_check.h"
#include "error_application.h"
#include "settings_check.h"

#include <QLoggingCategory>

#include <functional>
#include <memory>

namespace tplus {

// What a program's main tells the start it shares with the others.
struct StartOptions {
    ProgramUsage usage;
    // The logging category of the program's own problems.
    const QLoggingCategory& (*logArea)() = nullptr;
    // Runs before the application object (the browser engine needs this).
    std::function<void()> beforeApplication = {};
    // False for the programs that live on hidden in the notification area.
    bool quitOnLastWindowClosed = true;
    // The core's errors (the error hub) shown as an escaped exception is shown;
    // otherwise they go to the problem sink.
    bool coreErrorsShown = false;
    // Without a display: whether a service of this program runs headless.
    Headless headless = Headless::Impossible;
    // The files of the program directory the program cannot go without.
    QStringList requiredFiles = {};
    // "--check": the problems of every settings file of the program.
    SettingsProblems settingsCheck = {};
};

// The start of every program, in its order: "--help", "--version" and
// "--check" answered, unknown options refused and a missing display told,
// all before anything graphical; the program's log, the application object,
// a program directory that cannot serve refused (and what is made there
// shared with its group), the application's name and where the core's
// errors go. Returns no application when the program must end at once, with
// exitCode set.
std::unique_ptr<ErrorApplication> startApplication(int& argc, char** argv,
                                                   const StartOptions& options, int& exitCode);

// SIGTERM and SIGINT end the event loop as the program's own menu does (so the
// databases are closed), SIGUSR1 runs forceCheck when one is given; then the
// event loop runs until the end.
int runApplication(ErrorApplication& app, std::function<void()> forceCheck = {});

} // namespace tplus
