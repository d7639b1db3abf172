#pragma once

#include "report_content.h"
#include "report_output.h"

#include <QStringList>

#include <vector>

namespace tplus::desktop {

// A text page: 64 lines of 80 columns, A4 at 10 characters and 6 lines per
// inch less half an inch top and bottom.
inline constexpr int kReportTextLines = 64;

// The report as pages of fixed-column lines (no line longer than 80, none
// ending in blanks). A page ends with its footer; it is not padded.
std::vector<QStringList> reportTextPages(const ReportContent& content,
                                         const ReportProgress& progress = {});
// The pages as one text: CR LF after every line, a form feed before every
// page but the first.
QString reportText(const std::vector<QStringList>& pages);

} // namespace tplus::desktop
