#pragma once

#include "report_content.h"
#include "report_output.h"

#include <QString>

class QPagedPaintDevice;

namespace tplus::desktop {

// A4 portrait with 15 mm margins, for every paged output.
void setReportPageLayout(QPagedPaintDevice& device);

// Writes the report whole or not at all (through a temporary file); throws
// ReportError naming the file when it cannot be written.
void writeReportPdf(const ReportContent& content, const QString& path,
                    const ReportProgress& progress = {});
// UTF-8, so that every reference stays as written.
void writeReportText(const ReportContent& content, const QString& path,
                     const ReportProgress& progress = {});
void writeReportFile(const ReportContent& content, ReportFileFormat format, const QString& path,
                     const ReportProgress& progress = {});

} // namespace tplus::desktop
