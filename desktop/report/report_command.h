#pragma once

#include "dialogs.h"
#include "patrol_report.h"
#include "report_ui.h"

#include <QDateTime>
#include <QString>

namespace tplus::desktop {

struct PatrolReportRequest {
    QString projectName; // reportProjectName()
    QString programDir;
    QString shippedDir;
    ReportConnections connections;
    QDateTime printed;
};

// "Reports" › "Last Patrol" / "Lift and Shift DataBase Report": sets
// "BitMap1", selects the project, shows the set-up dialog and sends the
// report where the operator chose. A missing or broken project, a database
// or file error is told in a notice and ends the command. True when the
// report went to its destination.
bool runPatrolReport(const PatrolReportRequest& request, ReportUi& ui, Dialogs& dialogs);

} // namespace tplus::desktop
