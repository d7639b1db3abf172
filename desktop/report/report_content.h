#pragma once

#include "report_data.h"
#include "report_project.h"

#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tplus::desktop {

// The values a program hands to a report, by name ("BitMap1").
using ReportParameters = QMap<QString, QString>;

// The state of the last patrol, by the rules of the "Leak" and "Missed"
// lists: the latest patrol day is the newest fecha of the patrol loggers.
struct PatrolSummary {
    std::optional<int> latestPatrolDay;
    int loggers = 0;
    int read = 0;   // patrol loggers read on the latest patrol day
    int missed = 0; // as "Missed" lists them
    int leak = 0;   // as "Leak" lists them, each logger once
};

std::optional<int> latestPatrolDay(const PatrolReportData& data);
bool isReadOnLatestPatrol(const ReportLogger& logger, std::optional<int> latestPatrolDay);
bool isMissed(const ReportLogger& logger, std::optional<int> latestPatrolDay);
bool isLeak(const ReportLogger& logger, std::optional<int> latestPatrolDay);
PatrolSummary summarize(const PatrolReportData& data);
// A row's status by the same rules as the counts: "Leak" and "Missed" where
// the lists show it, both as "Leak, missed"; "Not read" for a logger with no
// status; "Unknown" for a code the suite does not know; "Not Leak" otherwise.
QString statusWord(const ReportLogger& logger, std::optional<int> latestPatrolDay);

// The map window's screenshot and the strip at its foot that lies under the
// window's bottom panel (745 less the 627 pixels the window shows).
inline constexpr int kMapScreenshotWidth = 953;
inline constexpr int kMapScreenshotHeight = 745;
inline constexpr int kMapScreenshotHiddenStrip = 118;

// The map picture of the first page, or the note that stands for it.
struct ReportPicture {
    QString path;
    QImage image; // null when there is none to show
    QString note; // set when the image is null
};

struct ReportRow {
    QStringList cells; // one per column
    bool missed = false;
};

// A report ready to be laid out: texts, picture and rows, in the project's
// columns, the rows sorted by reference.
struct ReportContent {
    QString title;
    QString header; // templates: expand() them per page
    QStringList summary;
    QString footer;
    bool hasPicture = false;
    ReportPicture picture;
    std::vector<ReportColumn> columns;
    std::vector<ReportRow> rows;
    QMap<QString, QString> tokens; // the values of %title ... %leak

    // A template with its tokens, %p and %m replaced.
    QString expand(const QString& text, int page, int pages) const;
};

// The logger rows follow the project's columns; the picture is the file the
// project's picture parameter names, read now.
ReportContent buildReportContent(const ReportProject& project, const PatrolReportData& data,
                                 const ReportParameters& parameters, const QDateTime& printed);

// Whether a column's cells read as numbers (aligned right).
bool isNumericField(ReportField field);

} // namespace tplus::desktop
