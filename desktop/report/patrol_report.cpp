#include "patrol_report.h"

#include "report_error.h"
#include "report_queries.h"
#include "shipped_file.h"

#include <QDir>

namespace tplus::desktop {

QString reportProjectName(OperatingMode mode) {
    return QString::fromLatin1(mode == OperatingMode::Fixed ? kFixedReportProject
                                                            : kLiftAndShiftReportProject);
}

ReportParameters patrolReportParameters(const QString& programDir) {
    return {{QString::fromLatin1(kMapPictureParameter),
             QDir(programDir).filePath(QString::fromLatin1(kMapScreenshotFile))}};
}

ReportProject selectReportProject(const QString& name, const QString& programDir,
                                  const QString& shippedDir) {
    try {
        installShippedFile(name, programDir, shippedDir);
    } catch (const IoError& error) {
        throw ReportError(error.text());
    }
    return readReportProject(QDir(programDir).filePath(name));
}

ReportContent prepareReport(const ReportProject& project, const ReportParameters& parameters,
                            const ReportConnections& connections, const QDateTime& printed) {
    try {
        const PatrolReportData data = loadPatrolReportData(connections(project.database));
        return buildReportContent(project, data, parameters, printed);
    } catch (const db::DatabaseError& error) {
        throw ReportError(QStringLiteral("Report %1: %2").arg(project.path, error.text()));
    }
}

} // namespace tplus::desktop
