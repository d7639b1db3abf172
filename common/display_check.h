#pragma once

#include <QStringList>

#include <optional>

namespace tplus {

// The arguments as the program will see them, without the options the Qt
// application object takes for itself ("-platform offscreen", "-style X",
// ...), so that they can be checked before any graphical part starts.
QStringList argumentsWithoutQtOptions(int argc, char** argv);

// Whether the program can run without a display (the gateway and the
// analyzer can; the desktop manager cannot).
enum class Headless { Possible, Impossible };

// Before the application object: without a display (DISPLAY,
// WAYLAND_DISPLAY) or a platform named (QT_QPA_PLATFORM, "-platform"), a
// program that can run headless does so by itself when started as a service
// (by systemd, which gives every run of a unit an INVOCATION_ID, or without a
// controlling terminal: cron, an init script, setsid); from a terminal it
// says so in one line and the program ends with the exit code returned (2).
std::optional<int> refuseMissingDisplay(int argc, char** argv, Headless headless);

} // namespace tplus
