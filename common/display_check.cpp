#include "display_check.h"

#include <QString>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace tplus {

namespace {

// Qt's own options that take a value, and those that take none.
const char* const kWithValue[] = {"platform",        "platformpluginpath",
                                  "platformtheme",   "plugin",
                                  "qwindowgeometry", "qwindowtitle",
                                  "qwindowicon",     "display",
                                  "geometry",        "style",
                                  "stylesheet",      "session"};
const char* const kWithout[] = {"reverse", "nograb", "dograb", "widgetcount", "sync"};

// "-name" or "--name", with what follows it; nullptr when not one of Qt's.
const char* qtOptionName(const char* argument) {
    if (argument[0] != '-')
        return nullptr;
    const char* name = argument + (argument[1] == '-' ? 2 : 1);
    return name;
}

bool matches(const char* name, const char* option, bool& joinedValue) {
    const size_t length = std::strlen(option);
    if (std::strncmp(name, option, length) != 0)
        return false;
    joinedValue = name[length] == '=';
    return name[length] == '\0' || joinedValue;
}

bool hasDisplay(int argc, char** argv) {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    for (int i = 1; i < argc; ++i) {
        const char* name = qtOptionName(argv[i]);
        bool joined = false;
        if (name && matches(name, "platform", joined) && (joined || i + 1 < argc))
            return true;
    }
    return false;
}

// Started as a service: by systemd (it gives every run of a unit an
// INVOCATION_ID), or with no controlling terminal at all (cron, an init
// script, a daemon started through setsid or nohup), where nobody could read
// the message.
bool startedAsAService() {
    if (!qEnvironmentVariableIsEmpty("INVOCATION_ID"))
        return true;
    const int terminal = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return true;
    ::close(terminal);
    return false;
}

} // namespace

QStringList argumentsWithoutQtOptions(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const char* name = i > 0 ? qtOptionName(argv[i]) : nullptr;
        bool joined = false;
        bool taken = false;
        for (const char* option : kWithValue) {
            if (name && matches(name, option, joined)) {
                taken = true;
                if (!joined)
                    ++i; // its value
                break;
            }
        }
        for (const char* option : kWithout)
            taken = taken || (name && std::strcmp(name, option) == 0);
        if (!taken)
            arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

std::optional<int> refuseMissingDisplay(int argc, char** argv, Headless headless) {
    if (hasDisplay(argc, argv))
        return std::nullopt;
    if (headless == Headless::Possible && startedAsAService()) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // also for the programs it starts
        return std::nullopt;
    }
    std::fputs("no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen to run headless\n", stderr);
    std::fflush(stderr);
    return 2;
}

} // namespace tplus
