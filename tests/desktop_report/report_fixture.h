#pragma once

#include "desktop_fixture.h"
#include "patrol_report.h"
#include "report_command.h"
#include "report_content.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tplus::desktop::test {

// The moment every test report is printed.
inline QDateTime printedAt() {
    return QDateTime(QDate(2009, 11, 26), QTime(8, 30, 0));
}

// A BMP of the map window's screenshot size, or another.
void writeMapPicture(const QString& path, int width = 953, int height = 745);

// A temporary program directory with both databases; the report projects
// come from the build's program folder, as they are shipped.
class ReportFixture : public DesktopFixture {
protected:
    QString shippedDir() const { return QStringLiteral(TPLUS_BIN_DIR); }
    ReportConnections connections();
    // The mode's shipped report on the fixture databases.
    ReportContent content(OperatingMode mode);
    // The menu command's request on the fixture, printed at printedAt().
    PatrolReportRequest reportRequest(OperatingMode mode, const QString& shipped);
    PatrolReportRequest reportRequest(OperatingMode mode) {
        return reportRequest(mode, shippedDir());
    }
};

// What a program printed and how it ended.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};
ToolRun runTool(const QString& program, const QStringList& arguments);
// pdftotext -layout of one page, or of all when page is 0.
QString pdfText(const QString& pdf, int page = 0);
// The "width x height" of every image pdfimages -list finds, and their
// "x-ppi y-ppi" (equal when the aspect is kept).
QStringList pdfImageSizes(const QString& pdf);
QStringList pdfImageResolutions(const QString& pdf);
int pdfPageCount(const QString& pdf);

} // namespace tplus::desktop::test
