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
// In the Windows-1252 code page, CR LF after every line, like every text
// file of the suite. A character the code page has not is written as "?";
// the returned note names those characters (empty when there are none).
QString writeReportText(const ReportContent& content, const QString& path,
                        const ReportProgress& progress = {});
// The note of writeReportText for a text file; empty for a PDF.
QString writeReportFile(const ReportContent& content, ReportFileFormat format, const QString& path,
                        const ReportProgress& progress = {});
// The note for `text` written to `path` in the code page.
QString ansiReplacementNote(const QString& text, const QString& path);

} // namespace tplus::desktop
