#include "report_output.h"

namespace tplus::desktop {

const ReportFileFormatInfo& fileFormatInfo(ReportFileFormat format) {
    static const ReportFileFormatInfo text{"Plain Text (TXT)", "*.txt", "txt"};
    static const ReportFileFormatInfo pdf{"Adobe Acrobat (PDF)", "*.pdf", "pdf"};
    return format == ReportFileFormat::Text ? text : pdf;
}

QString fileFormatFilter(ReportFileFormat format) {
    const ReportFileFormatInfo& info = fileFormatInfo(format);
    return QLatin1String(info.description) + QLatin1Char('|') + QLatin1String(info.pattern);
}

QString pageStatus(const char* status, int page) {
    return QString::fromLatin1(status).replace(QLatin1String("%p"), QString::number(page));
}

} // namespace tplus::desktop
