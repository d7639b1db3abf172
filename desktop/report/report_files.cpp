#include "report_files.h"

#include "report_error.h"
#include "report_painter.h"
#include "report_text.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

namespace tplus::desktop {

namespace {

QSaveFile& openOrFail(QSaveFile& file) {
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("The report cannot be written to %1: %2")
                              .arg(file.fileName(), file.errorString()));
    return file;
}

void commitOrFail(QSaveFile& file) {
    if (!file.commit())
        throw ReportError(QStringLiteral("The report cannot be written to %1: %2")
                              .arg(file.fileName(), file.errorString()));
}

} // namespace

void setReportPageLayout(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

void writeReportPdf(const ReportContent& content, const QString& path,
                    const ReportProgress& progress) {
    QSaveFile file(path);
    {
        QPdfWriter pdf(&openOrFail(file));
        pdf.setTitle(QString::fromLatin1(kPdfDocumentTitle));
        pdf.setCreator(QStringLiteral("T+ logger suite"));
        pdf.setResolution(300);
        setReportPageLayout(pdf);
        paintReport(content, pdf, progress);
    }
    commitOrFail(file);
}

void writeReportText(const ReportContent& content, const QString& path,
                     const ReportProgress& progress) {
    const std::vector<QStringList> pages = reportTextPages(content, progress);
    QSaveFile file(path);
    openOrFail(file);
    for (int page = 1; page <= static_cast<int>(pages.size()); ++page)
        if (progress)
            progress(pageStatus(kPrintingStatus, page));
    file.write(reportText(pages).toUtf8());
    commitOrFail(file);
}

void writeReportFile(const ReportContent& content, ReportFileFormat format, const QString& path,
                     const ReportProgress& progress) {
    if (format == ReportFileFormat::Text)
        writeReportText(content, path, progress);
    else
        writeReportPdf(content, path, progress);
}

} // namespace tplus::desktop
