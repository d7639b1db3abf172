#include "patrol_report.h"

#include "report_error.h"
#include "report_queries.h"
#include "shipped_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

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
    const QDir dir(programDir);
    const QString projects[] = {QString::fromLatin1(kFixedReportProject),
                                QString::fromLatin1(kLiftAndShiftReportProject)};
    // A site that keeps projects of its own may have removed or renamed one
    // on purpose: only an empty program directory gets the shipped ones.
    const bool firstStart =
        std::none_of(std::begin(projects), std::end(projects), [&dir](const QString& project) {
            return QFileInfo::exists(dir.filePath(project));
        });
    if (firstStart) {
        try {
            for (const QString& project : projects)
                installShippedFile(project, programDir, shippedDir);
        } catch (const IoError& error) {
            throw ReportError(error.text());
        }
    }
    return readReportProject(dir.filePath(name));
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
