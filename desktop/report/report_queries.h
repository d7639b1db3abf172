#pragma once

#include "connection.h"
#include "report_data.h"

namespace tplus::desktop {

// The statements of the patrol reports. Throws db::DatabaseError when refused.
PatrolReportData loadPatrolReportData(db::Connection& connection);

} // namespace tplus::desktop
