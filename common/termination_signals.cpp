#include "termination_signals.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tplus {

#ifdef Q_OS_UNIX
namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int signal) {
    const char byte = signal == SIGUSR1 ? 'f' : 'q';
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

void handleTerminationSignals(QObject* owner, std::function<void()> quit,
                              std::function<void()> forceCheck) {
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner,
                     [quit = std::move(quit), forceCheck] {
                         char byte = 0;
                         if (::read(g_signalPipe[0], &byte, 1) != 1)
                             return;
                         if (byte != 'f')
                             quit();
                         else if (forceCheck)
                             forceCheck();
                     });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    if (forceCheck)
        sigaction(SIGUSR1, &action, nullptr);
}
#else
void handleTerminationSignals(QObject*, std::function<void()>, std::function<void()>) {}
#endif

} // namespace tplus
