#pragma once

#include "report_content.h"
#include "report_output.h"

#include <memory>

class QPrinter;
class QPrintPreviewDialog;

namespace tplus::desktop {

// "Vista Preliminar", maximised, at the zoom of the set-up (100 % unless
// changed), drawing the report on the printer's pages; its print button
// prints to that printer. A page that cannot be drawn leaves its reason in
// paintError (when given); the content must outlive the dialog.
std::unique_ptr<QPrintPreviewDialog> makeReportPreview(QPrinter& printer,
                                                       const ReportContent& content, int zoom,
                                                       const ReportProgress& progress = {},
                                                       QString* paintError = nullptr,
                                                       QWidget* parent = nullptr);

} // namespace tplus::desktop
