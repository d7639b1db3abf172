#pragma once

#include "connection.h"
#include "operating_mode.h"
#include "report_content.h"
#include "report_project.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace tplus::desktop {

inline const char* const kFixedReportProject = "Informe.rav";
inline const char* const kLiftAndShiftReportProject = "Informe_it.rav";
inline const char* const kMapPictureParameter = "BitMap1";
inline const char* const kMapScreenshotFile = "UltPat.bmp";

// "Informe.rav" for "Last Patrol", "Informe_it.rav" for the lift and shift report.
QString reportProjectName(OperatingMode mode);

// "BitMap1": the map screenshot in the program directory, whether or not it
// has been written yet.
ReportParameters patrolReportParameters(const QString& programDir);

// The project from the program directory. At the first start (neither
// project there) the shipped projects are copied in; once the site has its
// own, a missing one is an error with its name. Throws ReportError.
ReportProject selectReportProject(const QString& name, const QString& programDir,
                                  const QString& shippedDir);

// The connection to a database alias ("t+", "t+it").
using ReportConnections = std::function<db::Connection&(const QString& alias)>;

// Reads the project's database and makes the report. Throws ReportError
// (a refused statement, a database that cannot be opened).
ReportContent prepareReport(const ReportProject& project, const ReportParameters& parameters,
                            const ReportConnections& connections, const QDateTime& printed);

} // namespace tplus::desktop
