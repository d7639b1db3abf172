#pragma once

#include <QString>

#include <functional>

namespace tplus::desktop {

// The report system's settings, the same for both patrol reports.
inline const char* const kReportSetupTitle = "Opciones de Salida";
inline const char* const kReportStatusTitle = "Informe Patrulla";
inline const char* const kReportPreviewTitle = "Vista Preliminar";
inline const char* const kGeneratingStatus = "Generating page %p";
inline const char* const kPrintingStatus = "Printing page %p";
inline const char* const kPrintJobTitle = "ReportPrinter Report";
inline const char* const kPdfDocumentTitle = "Informe Patrulla";

enum class ReportDestination { Preview, Printer, File };
enum class ReportFileFormat { Text, Pdf };

struct ReportFileFormatInfo {
    const char* description; // "Plain Text (TXT)"
    const char* pattern;     // "*.txt"
    const char* suffix;      // "txt"
};
const ReportFileFormatInfo& fileFormatInfo(ReportFileFormat format);
// "Plain Text (TXT)|*.txt", as the file dialogs take it.
QString fileFormatFilter(ReportFileFormat format);

// What the operator chose in the set-up dialog.
struct ReportOutputChoice {
    ReportDestination destination = ReportDestination::Preview;
    int copies = 1;
    bool collate = false;
    bool duplex = false;
    ReportFileFormat format = ReportFileFormat::Pdf;
    int previewZoom = 100; // per cent
};

// Told the status text of every page as it is generated and printed.
using ReportProgress = std::function<void(const QString& status)>;
// kGeneratingStatus or kPrintingStatus with the page number for %p.
QString pageStatus(const char* status, int page);

} // namespace tplus::desktop
