#pragma once

#include "report_content.h"
#include "report_output.h"

class QPagedPaintDevice;

namespace tplus::desktop {

// Paints the report on a paged device (a PDF writer, a printer, the
// preview) in the device's page layout: header and footer on every page,
// the title, the summary and the map picture (scaled to the page width,
// aspect kept) on the first, then the logger table with its column header
// repeated on each page. Returns the number of pages.
int paintReport(const ReportContent& content, QPagedPaintDevice& device,
                const ReportProgress& progress = {});

} // namespace tplus::desktop
