#include "patrol_reports.h"

#include "clock.h"
#include "program_directory.h"
#include "report_command.h"
#include "shipped_file.h"

namespace tplus::desktop {

PatrolReports::PatrolReports(DatabaseSession& session, Dialogs& dialogs, QWidget* parent)
    : m_session(session), m_dialogs(dialogs), m_windows(parent) {}

bool PatrolReports::run(OperatingMode mode) {
    PatrolReportRequest request;
    request.projectName = reportProjectName(mode);
    request.programDir = tplus::programDirectory();
    request.shippedDir = tplus::shippedFilesDirectory();
    request.connections = [this](const QString& alias) -> db::Connection& {
        return m_session.connection(alias);
    };
    request.printed = tplus::Clock::currentDateTime();
    return runPatrolReport(request, m_windows, m_dialogs);
}

} // namespace tplus::desktop
