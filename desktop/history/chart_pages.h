#pragma once

#include "connection.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tplus::desktop {

inline constexpr int kReadingsPerChartPage = 30;
// Opening clears this many pages; higher numbers are left alone.
inline constexpr int kClearedChartPages = 10;
inline const char* const kNoChartMessage = "Seleccione un tarvolin para mostrar su gráfica";

// One reading of the history, as the database layer renders it.
struct ChartReading {
    QString fecha; // short date form
    QDate day;
    QString nivel;
    QString dispersion;
    QString estado;
};

// The readings of a reference up to the first one without a usable date,
// and what stopped them there (empty when every reading was read).
struct ChartHistory {
    std::vector<ChartReading> readings;
    QString failure;
};

// The readings of a reference, oldest first. The reference matches without
// regard to case and holds no wildcard. Throws db::DatabaseError when the
// query is refused.
ChartHistory readChartHistory(db::Connection& connection, const QString& reference);
// The same, throwing OperationError for a reading without a usable date.
std::vector<ChartReading> historyReadings(db::Connection& connection, const QString& reference);

// The readings of the pages that are whole before a failure: the page that
// holds the failing reading is never written.
std::vector<ChartReading> readingsOfWholePages(const ChartHistory& history);

// "googlechart" + number + ".html".
QString chartPageName(int number);
// The number of a chart page's file name; none for any other document.
std::optional<int> chartPageNumber(const QString& fileName);

// The readings split into pages of 30 (one page, maybe empty, up to 30).
std::vector<std::vector<ChartReading>> chartPageReadings(const std::vector<ChartReading>& all);

// The 12 lines of a page: one img element whose address runs over lines 1
// to 11, starting with chartBase + "/chart?".
QStringList chartPageLines(const std::vector<ChartReading>& page, const QString& chartBase);

// The caption over a page's chart: the reference, the page and its first
// and last dates, "R1 - page 2 of 3, 01/01/2024 to 30/01/2024".
QString chartPageCaption(const QString& reference, int page, int pages,
                         const std::vector<ChartReading>& readings);

// "Tarvolin History: " + reference, then one line per reading.
QStringList historyTextLines(const QString& reference, const std::vector<ChartReading>& all);

// Deletes pages 1 to 10 of the folder, each where it exists.
void deleteChartPages(const QString& folder);
// Writes every page into the folder, calling written with each full path at
// once, and returns the paths in order. Throws IoError when a page cannot be
// written; pages already written stay.
QStringList writeChartPages(const QString& folder, const std::vector<ChartReading>& all,
                            const QString& chartBase,
                            const std::function<void(const QString&)>& written = {});

// The page that "<" (step -1) or ">" (step +1) shows from the document
// named currentFileName: its full path when that file exists in the folder.
std::optional<QString> neighbourChartPage(const QString& folder, const QString& currentFileName,
                                          int step);

} // namespace tplus::desktop
