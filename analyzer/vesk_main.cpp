// vesk: analyses the message files of the program directory into the logger
// database, writes the exports of its mode and ends.
#include "alias.h"
#include "analyzer_settings.h"
#include "analyzer_window.h"
#include "application_start.h"
#include "pause.h"
#include "problem_sink.h"
#include "program_directory.h"
#include "vesk_program.h"
#include "working_folders.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAnalyzer, "analyzer", QtInfoMsg)

namespace {

const tplus::ProgramUsage kUsage{
    QStringLiteral("vesk"), QStringLiteral("vesk\n       vesk --check"),
    QStringLiteral("The report analyzer: 10 s after its start it stores every message file "
                   "(*.vesk) of the\nprogram directory in the database \"t+\", deletes it, "
                   "writes the exports that vesk.ini\nasks for and ends. The program directory "
                   "is TPLUS_HOME, else, for an installed program, "
                   "/var/lib/tplus or the folder that\n/etc/default/tplus-gateway names; "
                   "else the program's own folder.\n  --check  read vesk.ini, alerts.ini and "
                   "databases.ini, print each problem with its file and line\n           and "
                   "end: status 0 only when all are sound")};

// vesk --check: vesk.ini, alerts.ini and databases.ini.
QStringList settingsProblems(const QString& programDirectory) {
    const QDir dir(programDirectory);
    using namespace tplus::analyzer;
    return analyzerSettingsProblems(dir.filePath(QString::fromLatin1(kSettingsFileName))) +
           loadAlertSettings(dir.filePath(QString::fromLatin1(kAlertSettingsFileName))).problems +
           tplus::db::aliasFileProblems();
}

} // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    const auto app = tplus::startApplication(argc, argv,
                                             {.usage = kUsage,
                                              .logArea = &lcAnalyzer,
                                              .quitOnLastWindowClosed = false,
                                              .coreErrorsShown = true,
                                              .headless = tplus::Headless::Possible,
                                              .settingsCheck = settingsProblems},
                                             exitCode);
    if (!app)
        return exitCode;
    QDir::setCurrent(tplus::programDirectory());
    // Tests and demos only: every fixed pause of the analyzer shortened.
    bool shortened = false;
    const int pauseMs = qEnvironmentVariableIntValue("VESK_PAUSE_MS", &shortened);
    if (shortened && pauseMs >= 0)
        tplus::setPauseFunction([pauseMs](int) { tplus::realPause(pauseMs); });
    // The core first, as the form's creation read the settings; the window
    // shows it and the pass timer starts with the hide timer.
    tplus::analyzer::VeskProgram program;
    program.readSettings();
    // The export folder of vesk.ini, made when missing so the exports can go on.
    const tplus::analyzer::AnalyzerSettings& settings = program.settings();
    if (settings.exportsCsv() || settings.exportsImportFiles())
        for (const QString& problem :
             tplus::makeMissingFolders(tplus::programDirectory(), {settings.exportDirectory}))
            tplus::reportProblem(problem);
    tplus::analyzer::TForm1 form(program);
    form.show();
    program.start();
    // A stop by the service manager or Ctrl-C ends like the pass's own end: the
    // database closed, a file not yet stored kept for the next run.
    return tplus::runApplication(*app);
}
