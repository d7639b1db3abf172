// tplus-report: a patrol report without a window, for a timer that mails it.
//   tplus-report [--lift-and-shift] (--pdf FILE | --txt FILE)
// Exit status 0 when the file is written, 1 when the report fails, 2 for a
// wrong command line.
#include "clock.h"
#include "command_line.h"
#include "patrol_report.h"
#include "problem_sink.h"
#include "program_directory.h"
#include "program_directory_check.h"
#include "program_log.h"
#include "report_error.h"
#include "report_files.h"
#include "shared_file_modes.h"
#include "shipped_file.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <map>
#include <memory>

using namespace tplus::desktop;

Q_LOGGING_CATEGORY(lcReport, "desktop.report", QtInfoMsg)

namespace {

const tplus::ProgramUsage kUsage{
    QStringLiteral("tplus-report"),
    QStringLiteral("tplus-report [--lift-and-shift] (--pdf FILE | --txt FILE)"),
    QStringLiteral("Writes the patrol report of the fixed database (\"Last Patrol\", Informe.rav) "
                   "or,\nwith --lift-and-shift, of the lift and shift database (Informe_it.rav), "
                   "as PDF or\nas plain text. The program directory is TPLUS_HOME, else, for an "
                   "installed program, "
                   "/var/lib/tplus or the folder that\n/etc/default/tplus-gateway names; "
                   "else the program's own folder.")};

struct Arguments {
    OperatingMode mode = OperatingMode::Fixed;
    ReportFileFormat format = ReportFileFormat::Pdf;
    QString output;
};

int usageError(const QString& problem) {
    std::fprintf(stderr, "tplus-report: %s\n%s", problem.toLocal8Bit().constData(),
                 tplus::usageText(kUsage).toLocal8Bit().constData());
    return 2;
}

// Empty problem text when the arguments are right.
QString parse(const QStringList& arguments, Arguments& out) {
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--lift-and-shift")) {
            out.mode = OperatingMode::LiftAndShift;
        } else if (argument == QLatin1String("--pdf") || argument == QLatin1String("--txt")) {
            if (!out.output.isEmpty())
                return QStringLiteral("give one of --pdf and --txt, once");
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
                return argument + QStringLiteral(" needs a file name");
            out.format =
                argument == QLatin1String("--pdf") ? ReportFileFormat::Pdf : ReportFileFormat::Text;
            out.output = arguments.at(++i);
        } else {
            return QStringLiteral("unknown option \"%1\"").arg(argument);
        }
    }
    if (out.output.isEmpty())
        return QStringLiteral("give --pdf FILE or --txt FILE");
    return QString();
}

} // namespace

int main(int argc, char** argv) {
    if (const auto code = tplus::answerHelpOrVersion(argc, argv, kUsage))
        return *code;
    // Never a window: fonts and the PDF writer need no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tplus::setUpProgramLog(lcReport());
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tplus-report"));

    const QStringList arguments = app.arguments().mid(1);
    Arguments parsed;
    const QString problem = parse(arguments, parsed);
    if (!problem.isEmpty())
        return usageError(problem);
    if (const auto code = tplus::refuseUnusableProgramDirectory())
        return *code;
    tplus::shareWhatThisProgramMakes(tplus::programDirectory());

    std::map<QString, std::unique_ptr<tplus::db::Connection>> connections;
    const ReportConnections open = [&connections](const QString& alias) -> tplus::db::Connection& {
        std::unique_ptr<tplus::db::Connection>& connection = connections[alias];
        if (!connection)
            connection =
                tplus::db::Connection::openFor(alias, tplus::db::Connection::Work::Reading);
        return *connection;
    };
    try {
        const QString programDir = tplus::programDirectory();
        const ReportProject project = selectReportProject(
            reportProjectName(parsed.mode), programDir, tplus::shippedFilesDirectory());
        const ReportContent content = prepareReport(project, patrolReportParameters(programDir),
                                                    open, tplus::Clock::currentDateTime());
        const QString note = writeReportFile(content, parsed.format, parsed.output);
        if (!note.isEmpty())
            tplus::reportProblem(note);
    } catch (const ReportError& error) {
        tplus::reportProblem(error.text());
        return 1;
    }
    return 0;
}
