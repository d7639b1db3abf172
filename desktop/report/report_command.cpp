#include "report_command.h"

#include "file_filter.h"
#include "main_controller.h"
#include "report_error.h"
#include "report_files.h"

#include <QFileInfo>

namespace tplus::desktop {

namespace {

// The file of the chosen format; empty when the operator gave none or did
// not want an existing file replaced.
QString reportFileName(const ReportOutputChoice& choice, const QString& programDir,
                       Dialogs& dialogs) {
    const ReportFileFormatInfo& format = fileFormatInfo(choice.format);
    QString path = dialogs.saveFileName(fileFormatFilter(choice.format), programDir);
    if (path.isEmpty())
        return QString();
    path = withDefaultSuffix(path, QString::fromLatin1(format.suffix));
    if (QFileInfo::exists(path) && !dialogs.confirm(QString::fromLatin1(kReplaceFileQuestion)))
        return QString();
    return path;
}

bool sendReport(const PatrolReportRequest& request, const ReportContent& content,
                const ReportOutputChoice& choice, ReportUi& ui, Dialogs& dialogs) {
    switch (choice.destination) {
    case ReportDestination::Preview:
        ui.preview(content, choice);
        return true;
    case ReportDestination::Printer:
        ui.print(content, choice);
        return true;
    case ReportDestination::File: {
        const QString path = reportFileName(choice, request.programDir, dialogs);
        if (path.isEmpty())
            return false;
        QString note;
        try {
            note = writeReportFile(content, choice.format, path,
                                   [&ui](const QString& status) { ui.showStatus(status); });
        } catch (...) {
            ui.closeStatus();
            throw;
        }
        ui.closeStatus();
        if (!note.isEmpty())
            dialogs.notice(note);
        return true;
    }
    }
    return false;
}

} // namespace

bool runPatrolReport(const PatrolReportRequest& request, ReportUi& ui, Dialogs& dialogs) {
    const ReportParameters parameters = patrolReportParameters(request.programDir);
    try {
        const ReportProject project =
            selectReportProject(request.projectName, request.programDir, request.shippedDir);
        const std::optional<ReportOutputChoice> choice = ui.chooseOutput();
        if (!choice)
            return false;
        const ReportContent content =
            prepareReport(project, parameters, request.connections, request.printed);
        return sendReport(request, content, *choice, ui, dialogs);
    } catch (const ReportError& error) {
        dialogs.notice(error.text());
        return false;
    }
}

} // namespace tplus::desktop
