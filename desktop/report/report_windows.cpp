#include "report_windows.h"

#include "report_error.h"
#include "report_files.h"
#include "report_painter.h"
#include "report_preview.h"
#include "report_setup_dialog.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>

namespace tplus::desktop {

ReportWindows::ReportWindows(QWidget* parent)
    : m_parent(parent), m_printer(QPrinter::HighResolution) {
    // A window of its own: a member must not also be its parent's child.
    m_printer.setDocName(QString::fromLatin1(kPrintJobTitle));
    setReportPageLayout(m_printer);
}

std::optional<ReportOutputChoice> ReportWindows::chooseOutput() {
    ReportSetupDialog dialog(m_parent);
    dialog.setChoice(m_last);
    dialog.setPrinterSetup(
        [this](const ReportOutputChoice& choice) { return setUpPrinter(choice); });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    m_last = dialog.choice();
    return m_last;
}

void ReportWindows::applyToPrinter(const ReportOutputChoice& choice) {
    m_printer.setDocName(QString::fromLatin1(kPrintJobTitle));
    m_printer.setCopyCount(choice.copies);
    m_printer.setCollateCopies(choice.collate);
    m_printer.setDuplex(choice.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
}

ReportOutputChoice ReportWindows::setUpPrinter(const ReportOutputChoice& choice) {
    applyToPrinter(choice);
    QPrintDialog dialog(&m_printer, m_parent);
    ReportOutputChoice changed = choice;
    if (dialog.exec() == QDialog::Accepted) {
        changed.copies = m_printer.copyCount();
        changed.collate = m_printer.collateCopies();
        changed.duplex = m_printer.duplex() != QPrinter::DuplexNone;
    }
    return changed;
}

void ReportWindows::preview(const ReportContent& content, const ReportOutputChoice& choice) {
    applyToPrinter(choice);
    QString paintError;
    std::unique_ptr<QPrintPreviewDialog> dialog = makeReportPreview(
        m_printer, content, choice.previewZoom,
        [this](const QString& status) { showStatus(status); }, &paintError, m_parent);
    // Connected after the painting: the status goes once the pages are drawn.
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                     [this] { closeStatus(); });
    dialog->exec();
    if (!paintError.isEmpty())
        throw ReportError(paintError);
}

void ReportWindows::print(const ReportContent& content, const ReportOutputChoice& choice) {
    applyToPrinter(choice);
    // Without a printer Qt falls back to a PDF with no file to write to.
    const bool noPrinter =
        m_printer.outputFormat() == QPrinter::PdfFormat && m_printer.outputFileName().isEmpty();
    if (!m_printer.isValid() || noPrinter)
        throw ReportError(QStringLiteral("No printer is set up: choose one with \"Printer "
                                         "Setup...\" or send the report to a file."));
    try {
        paintReport(content, m_printer, [this](const QString& status) { showStatus(status); });
    } catch (...) {
        closeStatus();
        throw;
    }
    closeStatus();
}

void ReportWindows::showStatus(const QString& text) {
    m_status.setStatus(text);
}

void ReportWindows::closeStatus() {
    m_status.hide();
}

} // namespace tplus::desktop
