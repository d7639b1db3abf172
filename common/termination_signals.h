#pragma once

#include <QObject>

#include <functional>

namespace tplus {

// SIGTERM and SIGINT run quit on the event loop (a service manager's stop, a
// Ctrl-C), so that the program ends the way its own menu ends it and closes
// its databases; SIGUSR1 runs forceCheck when one is given. The handlers only
// wake the event loop. Other systems end programs through their windows.
void handleTerminationSignals(QObject* owner, std::function<void()> quit,
                              std::function<void()> forceCheck = {});

} // namespace tplus
