#include "report_preview.h"

#include "report_error.h"
#include "report_painter.h"

#include <QAction>
#include <QActionGroup>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace tplus::desktop {

std::unique_ptr<QPrintPreviewDialog> makeReportPreview(QPrinter& printer,
                                                       const ReportContent& content, int zoom,
                                                       const ReportProgress& progress,
                                                       QString* paintError, QWidget* parent) {
    auto preview = std::make_unique<QPrintPreviewDialog>(&printer, parent);
    preview->setWindowTitle(QString::fromLatin1(kReportPreviewTitle));
    preview->setWindowState(preview->windowState() | Qt::WindowMaximized);
    // No exception may cross the dialog's own code.
    QObject::connect(preview.get(), &QPrintPreviewDialog::paintRequested, preview.get(),
                     [&content, progress, paintError](QPrinter* target) {
                         try {
                             paintReport(content, *target, progress, kGeneratingStatus);
                         } catch (const ReportError& error) {
                             if (paintError)
                                 *paintError = error.text();
                         }
                     });
    if (auto* pages = preview->findChild<QPrintPreviewWidget*>()) {
        pages->setZoomMode(QPrintPreviewWidget::CustomZoom);
        pages->setZoomFactor(zoom / 100.0);
    }
    // The dialog's fit buttons start pressed; a fixed zoom releases them, as
    // picking a zoom in its own box does.
    for (QAction* fit : preview->findChildren<QAction*>()) {
        if (fit->text() != QLatin1String("Fit width") && fit->text() != QLatin1String("Fit page"))
            continue;
        QActionGroup* group = fit->actionGroup();
        if (group)
            group->setExclusive(false);
        fit->setChecked(false);
        if (group)
            group->setExclusive(true);
    }
    return preview;
}

} // namespace tplus::desktop
