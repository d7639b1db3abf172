#include "report_files.h"

#include "ansi_text_file.h"
#include "io_error.h"
#include "report_error.h"
#include "report_painter.h"
#include "report_text.h"

#include <QBuffer>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace tplus::desktop {

namespace {

// The suite's whole-file writer: a full disk never leaves a short report.
void writeOrFail(const QString& path, const QByteArray& content) {
    try {
        writeWholeFile(path, content);
    } catch (const IoError& error) {
        throw ReportError(error.text());
    }
}

} // namespace

void setReportPageLayout(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

void writeReportPdf(const ReportContent& content, const QString& path,
                    const ReportProgress& progress) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(QString::fromLatin1(kPdfDocumentTitle));
        pdf.setCreator(QStringLiteral("T+ logger suite"));
        pdf.setResolution(300);
        setReportPageLayout(pdf);
        paintReport(content, pdf, progress);
    }
    writeOrFail(path, buffer.data());
}

void writeReportText(const ReportContent& content, const QString& path,
                     const ReportProgress& progress) {
    const std::vector<QStringList> pages = reportTextPages(content, progress);
    for (int page = 1; page <= static_cast<int>(pages.size()); ++page)
        if (progress)
            progress(pageStatus(kPrintingStatus, page));
    writeOrFail(path, reportText(pages).toUtf8());
}

void writeReportFile(const ReportContent& content, ReportFileFormat format, const QString& path,
                     const ReportProgress& progress) {
    if (format == ReportFileFormat::Text)
        writeReportText(content, path, progress);
    else
        writeReportPdf(content, path, progress);
}

} // namespace tplus::desktop
