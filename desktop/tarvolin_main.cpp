// tarvolin: the desktop manager of the logger database.
//   tarvolin [i [open]]
#include "about_box.h"
#include "alias.h"
#include "application_start.h"
#include "browser_setup.h"
#include "curl_ftp_client.h"
#include "database_session.h"
#include "ftp_import.h"
#include "ftp_settings.h"
#include "logger_editor_wiring.h"
#include "main_controller.h"
#include "main_window.h"
#include "map_windows.h"
#include "message_box_dialogs.h"
#include "page_installer.h"
#include "page_settings.h"
#include "patrol_reports.h"
#include "pda_wiring.h"
#include "problem_sink.h"
#include "program_directory.h"
#include "start_parameters.h"
#include "stay_on_top_guard.h"

#include <QDir>
#include <QLoggingCategory>

#include <exception>
#include <memory>

using namespace tplus::desktop;

Q_LOGGING_CATEGORY(lcDesktop, "desktop", QtInfoMsg)

namespace {

const tplus::ProgramUsage kUsage{
    QStringLiteral("tarvolin"), QStringLiteral("tarvolin [i [open]]\n       tarvolin --check"),
    QStringLiteral("The desktop manager of the logger databases \"t+\" (fixed) and \"t+it\" "
                   "(lift and shift).\n  i     first: start with the lift and shift import from "
                   "the PDA\n  open  second: open the map at start\nThe program directory is "
                   "TPLUS_HOME, else, for an installed program, "
                   "/var/lib/tplus or the folder that\n/etc/default/tplus-gateway names; "
                   "else the program's own folder.\n  --check  read databases.ini and "
                   "pages.ini, print each problem with its file and line and\n           end: "
                   "status 0 only when all are sound")};

// tarvolin --check: databases.ini and pages.ini.
QStringList settingsProblems(const QString& programDirectory) {
    return tplus::db::aliasFileProblems() +
           pageSettingsProblems(
               QDir(programDirectory).filePath(QString::fromLatin1(kPageSettingsFileName)));
}

} // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    const auto app = tplus::startApplication(argc, argv,
                                             {.usage = kUsage,
                                              .logArea = &lcDesktop,
                                              .beforeApplication = prepareBrowserEngine,
                                              .settingsCheck = settingsProblems},
                                             exitCode);
    if (!app)
        return exitCode;
    // The pages live in the program directory; a missing one comes back.
    for (const QString& problem :
         installMissingPages(QCoreApplication::applicationDirPath(), tplus::programDirectory())
             .problems)
        tplus::reportProblem(problem);
    const StartParameters parameters = StartParameters::fromArguments(app->arguments().mid(1));

    // No question of the program ever waits under the map or the graph.
    StayOnTopGuard stayOnTopGuard;
    MessageBoxDialogs dialogs;
    std::unique_ptr<DatabaseSession> session;
    std::unique_ptr<MainController> controller;
    std::unique_ptr<PdaComponents> pda;
    CurlFtpClient ftpClient;
    std::unique_ptr<FtpSettingsQuery> ftpSettings;
    std::unique_ptr<FtpImport> ftpImport;
    std::unique_ptr<TForm1> mainWindow;
    try {
        // Without "t+" and its ftp table there is no main window.
        session = std::make_unique<DatabaseSession>();
        controller = std::make_unique<MainController>(*session, dialogs, parameters);
        pda = createPdaImport(*controller, dialogs);
        // The start-up steps run before any window exists.
        controller->startUp();
        ftpSettings = std::make_unique<FtpSettingsQuery>(session->fixed());
        ftpImport = std::make_unique<FtpImport>(*controller, dialogs, ftpClient);
        mainWindow = std::make_unique<TForm1>(*controller);
        mainWindow->setFtp(*ftpSettings, *ftpImport);
    } catch (const std::exception& error) {
        tplus::ErrorApplication::showError(QString::fromLocal8Bit(error.what()));
        return 1;
    }
    dialogs.setParent(mainWindow.get());

    // The browser's profile once a main window exists, so a start that ends
    // before it never speaks of the browser.
    prepareBrowserProfile();
    // The windows after the main one, in their order; each lives for the run.
    // A line of pages.ini that is none of its settings is told, not skipped unseen.
    for (const QString& problem :
         pageSettingsProblems(tplus::programPath(QString::fromLatin1(kPageSettingsFileName))))
        tplus::reportProblem(problem);
    MapWindows maps(
        *controller, dialogs,
        loadPageSettings(tplus::programPath(QString::fromLatin1(kPageSettingsFileName))));
    attachPdaWindows(*pda, *mainWindow);
    std::unique_ptr<QWidget> editor = createLoggerEditor(*mainWindow, *session);
    TAboutBox aboutBox(mainWindow.get());
    mainWindow->setAboutBox(&aboutBox);
    PatrolReports reports(*session, dialogs, mainWindow.get());
    mainWindow->setReportCommand([&reports](OperatingMode mode) { reports.run(mode); });

    mainWindow->show();
    // A log-out or kill ends the run as closing the window does, so the
    // databases are closed and their companion files go.
    return tplus::runApplication(*app);
}
