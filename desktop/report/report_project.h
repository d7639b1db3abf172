#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tplus::desktop {

// What a column of the logger table shows.
enum class ReportField { Reference, Serial, Date, Level, Spread, Status, Missed };

struct ReportColumn {
    ReportField field;
    QString caption;
    int width; // characters at 10 per inch
};

// A report project ("Informe.rav", "Informe_it.rav"): a UTF-8 text of
// "key: value" lines; blank lines and lines starting with "#" are skipped.
//   title:    the title on the first page                      (required)
//   database: t+ or t+it                                       (required)
//   data:     loggers, one row per logger of the database      (required)
//   picture:  the report parameter naming the map picture, e.g. BitMap1
//   header:   the line on top of every page
//   line:     a summary line under the title (any number)
//   column:   field | caption | width                          (one or more)
//             fields: reference serial date level spread status missed
//   footer:   the line at the bottom of every page
// header, line and footer may hold %title %database %printed %latestpatrol
// %loggers %read %missed %leak %p (page) %m (pages) and %% for "%".
struct ReportProject {
    QString path;
    QString title;
    QString database;
    QString data;
    QString picture;
    QString header;
    QStringList lines;
    std::vector<ReportColumn> columns;
    QString footer;
};

// A text page: 80 columns (A4 at 10 characters per inch).
inline constexpr int kReportTextColumns = 80;

// Reads a project; `path` names it in errors. Throws ReportError with the
// file, the line and the value that is wrong.
ReportProject parseReportProject(const QString& text, const QString& path);
// Throws ReportError "Report project not found: <path>" when it is missing.
ReportProject readReportProject(const QString& path);

// The tokens header, line and footer may hold, without their "%".
const QStringList& reportTokens();

} // namespace tplus::desktop
