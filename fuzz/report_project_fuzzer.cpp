// A report project ("Informe.rav") read and laid out as text pages.
#include "fuzz_support.h"
#include "report_content.h"
#include "report_error.h"
#include "report_project.h"
#include "report_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::desktop;
    const QString text = QString::fromUtf8(tplus::fuzz::inputBytes(data, size));
    ReportProject project;
    try {
        project = parseReportProject(text, QStringLiteral("Informe.rav"));
    } catch (const ReportError&) {
        return 0;
    }
    PatrolReportData loggers;
    loggers.databaseName = QStringLiteral("t+");
    loggers.loggers = {{QStringLiteral("B-2"), QStringLiteral("1234"), 39580, QStringLiteral("100"),
                        QStringLiteral("20"), QStringLiteral("1"), 0},
                       {QStringLiteral("A-1"), QStringLiteral("99"), std::nullopt, QString(),
                        QString(), QString(), 12}};
    const ReportContent content =
        buildReportContent(project, loggers, {}, QDateTime(QDate(2008, 5, 7), QTime(8, 40, 12)));
    for (const QStringList& page : reportTextPages(content))
        for (const QString& line : page) {
            TPLUS_FUZZ_CHECK(line.size() <= kReportTextColumns, line);
            TPLUS_FUZZ_CHECK(!line.endsWith(QLatin1Char(' ')), line);
        }
    return 0;
}
