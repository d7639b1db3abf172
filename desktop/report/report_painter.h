#pragma once

#include "report_content.h"
#include "report_output.h"

class QPagedPaintDevice;

namespace tplus::desktop {

// Paints the report on a paged device (a PDF writer, a printer, the
// preview) in the device's page layout: header and footer on every page,
// the title, the summary and the map picture (scaled to the page width,
// aspect kept) on the first, then the logger table with its column header
// repeated on each page. Returns the number of pages. The progress hears
// kGeneratingStatus for every page planned, then paintingStatus for every
// page drawn (the preview draws what it generates).
int paintReport(const ReportContent& content, QPagedPaintDevice& device,
                const ReportProgress& progress = {}, const char* paintingStatus = kPrintingStatus);

} // namespace tplus::desktop
