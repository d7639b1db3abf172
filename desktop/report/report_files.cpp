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

QString ansiReplacementNote(const QString& text, const QString& path) {
    const QString carried = fromAnsi(toAnsi(text));
    QString lost;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (carried.at(i) != text.at(i) && !lost.contains(text.at(i)))
            lost += text.at(i);
    if (lost.isEmpty())
        return QString();
    return QStringLiteral("The text report %1 is written in the Windows-1252 code page, which "
                          "has no \"%2\": each such character stands as \"?\" in the file.")
        .arg(path, lost);
}

QString writeReportText(const ReportContent& content, const QString& path,
                        const ReportProgress& progress) {
    const std::vector<QStringList> pages = reportTextPages(content, progress);
    for (int page = 1; page <= static_cast<int>(pages.size()); ++page)
        if (progress)
            progress(pageStatus(kPrintingStatus, page));
    const QString text = reportText(pages);
    writeOrFail(path, toAnsi(text));
    return ansiReplacementNote(text, path);
}

QString writeReportFile(const ReportContent& content, ReportFileFormat format, const QString& path,
                        const ReportProgress& progress) {
    if (format == ReportFileFormat::Text)
        return writeReportText(content, path, progress);
    writeReportPdf(content, path, progress);
    return QString();
}

} // namespace tplus::desktop
