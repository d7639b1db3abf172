// pellinor: the SMS gateway. Runs unattended from the notification area;
// its folder (TPLUS_HOME, else the program's own) holds modem.ini,
// norquadi.ini and the files it writes.

#include "application_start.h"
#include "check_cycle.h"
#include "clock.h"
#include "error_hub.h"
#include "gateway_settings.h"
#include "gateway_status.h"
#include "main_window.h"
#include "problem_sink.h"
#include "program_directory.h"
#include "qt_serial_port.h"
#include "working_folders.h"

#include "mail_intake.h"
#include "mail_settings.h"
#include "outbox_sender.h"

#include <QDir>
#include <QLoggingCategory>

#include <cstdio>
#include <cstring>
#include <memory>

Q_LOGGING_CATEGORY(lcGateway, "gateway", QtInfoMsg)

namespace {

const tplus::ProgramUsage kUsage{
    QStringLiteral("pellinor"), QStringLiteral("pellinor [--status]\n       pellinor --check"),
    QStringLiteral("The SMS gateway: every check interval it reads the modem of modem.ini and the "
                   "mailbox,\nsorts the texts into message and alarm files, starts vesk and "
                   "sends the outbox; it runs\nuntil \"Salir\", SIGTERM or SIGINT; SIGUSR1 "
                   "forces a check. The program directory\nis TPLUS_HOME, else, for an "
                   "installed program, "
                   "/var/lib/tplus or the folder that\n/etc/default/tplus-gateway names; "
                   "else the program's own folder.\n"
                   "  --status  print the health of the last check cycle "
                   "(pellinor-status.json) and end:\n            status 0 when healthy, 1 when "
                   "the last cycle failed, none ran, it is older\n            than three "
                   "check intervals, or the gateway's process is gone\n  --check   read modem.ini, "
                   "modem_waits.ini, norquadi.ini and mail.ini, "
                   "print each\n            problem with its file and line and end: status 0 "
                   "only when all are sound")};

// pellinor --status: what the running gateway last wrote, for a person or a
// monitoring system.
int printStatus() {
    QString text;
    const int code = tplus::gateway::statusCommand(
        tplus::programPath(QString::fromLatin1(tplus::gateway::kStatusFileName)),
        tplus::Clock::currentDateTime(), &text);
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return code;
}

// pellinor --check: every settings file the gateway reads.
QStringList settingsProblems(const QString& programDirectory) {
    return tplus::gateway::gatewaySettingsProblems(programDirectory) +
           tplus::gateway::loadMailSettings(
               QDir(programDirectory).filePath(QStringLiteral("mail.ini")))
               .problems;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--status") == 0) {
        QCoreApplication core(argc, argv);
        return printStatus();
    }
    int exitCode = 0;
    const auto app = tplus::startApplication(
        argc, argv,
        {.usage = kUsage,
         .logArea = &lcGateway,
         .quitOnLastWindowClosed = false, // hidden in the tray is still running
         .coreErrorsShown = true,
         .headless = tplus::Headless::Possible,
         .requiredFiles = {QStringLiteral("modem.ini")},
         .settingsCheck = settingsProblems},
        exitCode);
    if (!app)
        return exitCode;
    // Settings files are looked up by bare name: work in the program folder.
    QDir::setCurrent(tplus::programDirectory());
    // A missing working folder would stop the sorting pass or the outbox.
    for (const QString& problem : tplus::makeMissingFolders(
             tplus::programDirectory(),
             {QStringLiteral("histo"), QStringLiteral("outbox"), QStringLiteral("failed")}))
        tplus::reportProblem(problem);

    using namespace tplus::gateway;
    // One modem line, claimed in turn by the cycle, the sender and "Conectar".
    ModemLine line(QtSerialPort::factory());
    CheckCycle cycle(line, CheckCycle::Timings::scaledByEnvironment());
    TForm1 window(&cycle);

    MailIntake mail;
    mail.settings(); // mail.ini's problems told at the start, a mailbox set or not
    mail.setStagingLineHandler([&window](const QString& text) { window.setMailStagingLine(text); });
    OutboxSender outbox(line, [&cycle] { return cycle.settings(); });
    outbox.setQueue(OutboxQueue(tplus::programPath(QStringLiteral("outbox"))));
    outbox.setListHandler([&window](const QStringList& names) { window.setOutboxList(names); });
    cycle.setMailStep(&mail);
    cycle.setOutboxStep(&outbox);

    // The health file and the tray's tooltip follow every check tick.
    StatusRecorder status(tplus::programPath(QString::fromLatin1(kStatusFileName)));
    QObject::connect(&cycle, &CheckCycle::cycleReported, app.get(),
                     [&status, &cycle, &window](const CheckCycle::CycleReport& report) {
                         const GatewayStatus& now = status.record(
                             {report.portOpened, report.modemAnswered, report.error, report.counts,
                              cycle.settings().checkInterval, report.signalAsked, report.signal});
                         window.tray().setToolTip(statusTooltip(now));
                     });

    window.show();
    // SIGTERM and SIGINT as "Salir"; SIGUSR1 as "Forzar".
    const int code = tplus::runApplication(*app, [&cycle] { cycle.forceCheck(); });
    window.tray().remove();
    return code;
}
