// pellinor: the SMS gateway. Runs unattended from the notification area;
// its folder (TPLUS_HOME, else the program's own) holds modem.ini,
// norquadi.ini and the files it writes.

#include "check_cycle.h"
#include "command_line.h"
#include "error_application.h"
#include "error_hub.h"
#include "main_window.h"
#include "platform_noise.h"
#include "program_directory.h"
#include "qt_serial_port.h"

#include "mail_intake.h"
#include "outbox_sender.h"

#include <QDir>
#include <QtGlobal>

#include <memory>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX

int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the program the way "Salir" does.
void quitOnTerminationSignals(QObject* owner) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#else
// Other systems end the program through its window and tray menu.
void quitOnTerminationSignals(QObject*) {}
#endif

const tplus::ProgramUsage kUsage{
    QStringLiteral("pellinor"), QStringLiteral("pellinor"),
    QStringLiteral("The SMS gateway: every check interval it reads the modem of modem.ini and the "
                   "mailbox,\nsorts the texts into message and alarm files, starts vesk and "
                   "sends the outbox; it runs\nuntil \"Salir\", SIGTERM or SIGINT. The program "
                   "directory is TPLUS_HOME, else the\nprogram's own folder.")};

} // namespace

int main(int argc, char** argv) {
    if (const auto code = tplus::answerHelpOrVersion(argc, argv, kUsage))
        return *code;
    tplus::hidePlatformNoise();
    tplus::ErrorApplication app(argc, argv);
    if (const auto code = tplus::refuseUnknownOptions(app.arguments(), kUsage))
        return *code;
    QApplication::setApplicationName(QStringLiteral("pellinor"));
    QApplication::setQuitOnLastWindowClosed(false); // hidden in the tray is still running
    tplus::setErrorHandler([](const QString& text) { tplus::ErrorApplication::showError(text); });
    // Settings files are looked up by bare name: work in the program folder.
    QDir::setCurrent(tplus::programDirectory());
    quitOnTerminationSignals(&app);

    using namespace tplus::gateway;
    // One modem line, claimed in turn by the cycle, the sender and "Conectar".
    ModemLine line(QtSerialPort::factory());
    CheckCycle cycle(line, CheckCycle::Timings{});
    TForm1 window(&cycle);

    MailIntake mail;
    mail.setStagingLineHandler([&window](const QString& text) { window.setMailStagingLine(text); });
    OutboxSender outbox(line, [&cycle] { return cycle.settings(); });
    outbox.setQueue(OutboxQueue(tplus::programPath(QStringLiteral("outbox"))));
    outbox.setListHandler([&window](const QStringList& names) { window.setOutboxList(names); });
    cycle.setMailStep(&mail);
    cycle.setOutboxStep(&outbox);

    window.show();
    const int code = app.exec();
    window.tray().remove();
    return code;
}
