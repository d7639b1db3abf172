#pragma once

#include "database_session.h"
#include "dialogs.h"
#include "operating_mode.h"
#include "report_windows.h"

namespace tplus::desktop {

// The "Reports" menu's two commands on the main window's databases.
class PatrolReports {
public:
    PatrolReports(DatabaseSession& session, Dialogs& dialogs, QWidget* parent);

    // "Last Patrol" (fixed) or "Lift and Shift DataBase Report".
    bool run(OperatingMode mode);
    ReportWindows& windows() { return m_windows; }

private:
    DatabaseSession& m_session;
    Dialogs& m_dialogs;
    ReportWindows m_windows;
};

} // namespace tplus::desktop
