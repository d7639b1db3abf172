#include "chart_pages.h"

#include "ansi_text_file.h"
#include "day_count.h"
#include "io_error.h"
#include "logger_lists.h"
#include "markers_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace tplus::desktop {

namespace {

void dropLast(QString& text) {
    text.chop(1);
}

QString chartPagePath(const QString& folder, int number) {
    return QDir(folder).filePath(chartPageName(number));
}

} // namespace

ChartHistory readChartHistory(db::Connection& connection, const QString& reference) {
    ChartHistory history;
    for (const db::ReadingSummary& r : db::readingsOldestFirst(connection, reference)) {
        if (!r.day) {
            history.failure = QStringLiteral("Reading %1 of \"%2\" has no date.")
                                  .arg(history.readings.size() + 1)
                                  .arg(reference);
            break;
        }
        history.readings.push_back({r.dayText, fromDayNumber(*r.day), r.level, r.spread, r.status});
    }
    return history;
}

std::vector<ChartReading> historyReadings(db::Connection& connection, const QString& reference) {
    ChartHistory history = readChartHistory(connection, reference);
    if (!history.failure.isEmpty())
        throw OperationError(history.failure);
    return std::move(history.readings);
}

std::vector<ChartReading> readingsOfWholePages(const ChartHistory& history) {
    if (history.failure.isEmpty())
        return history.readings;
    const size_t whole = history.readings.size() / kReadingsPerChartPage * kReadingsPerChartPage;
    return {history.readings.begin(),
            history.readings.begin() + static_cast<std::ptrdiff_t>(whole)};
}

QString chartPageName(int number) {
    return QStringLiteral("googlechart%1.html").arg(number);
}

std::optional<int> chartPageNumber(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral("^googlechart(\\d+)\\.html$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

std::vector<std::vector<ChartReading>> chartPageReadings(const std::vector<ChartReading>& all) {
    std::vector<std::vector<ChartReading>> pages;
    for (size_t start = 0; start < all.size(); start += kReadingsPerChartPage) {
        const size_t end = std::min(all.size(), start + kReadingsPerChartPage);
        pages.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(start),
                           all.begin() + static_cast<std::ptrdiff_t>(end));
    }
    if (pages.empty())
        pages.emplace_back();
    return pages;
}

QStringList chartPageLines(const std::vector<ChartReading>& page, const QString& chartBase) {
    QString data = QStringLiteral("&amp;chd=t:");
    for (const ChartReading& r : page)
        data += xmlAttributeText(r.nivel) + QLatin1Char(',');
    dropLast(data);
    data += QLatin1Char('|');
    for (const ChartReading& r : page)
        data += QLatin1Char('-') + xmlAttributeText(r.dispersion) + QLatin1Char(',');
    dropLast(data);

    QString markers = QStringLiteral("&amp;chm=");
    for (size_t i = 0; i < page.size(); ++i)
        if (page[i].estado == QLatin1String("1"))
            markers += QStringLiteral("o,FF0000,0,%1.0,9.0|").arg(i);
    dropLast(markers);

    QString labels = QStringLiteral("&amp;chxl=0:|");
    for (const ChartReading& r : page)
        labels += QStringLiteral("%1/%2|").arg(r.day.day()).arg(r.day.month());

    return {QStringLiteral("<img src=\"") + xmlAttributeText(chartBase) + QStringLiteral("/chart?"),
            QStringLiteral("chs=1000x300"),
            QStringLiteral("&amp;chds=-50,80"),
            data,
            markers,
            QStringLiteral("&amp;cht=bvs"),
            QStringLiteral("&amp;chdl=Level|Spread"),
            QStringLiteral("&amp;chxt=x"),
            labels,
            QStringLiteral("&amp;chxs=0,0000dd,8"),
            QStringLiteral("&amp;chco=0000FF80,0000FF40\""),
            QStringLiteral("alt=\"Sample chart\" />")};
}

QString chartPageCaption(const QString& reference, int page, int pages,
                         const std::vector<ChartReading>& readings) {
    QString caption = QStringLiteral("%1 - page %2 of %3").arg(reference).arg(page).arg(pages);
    if (readings.empty())
        return caption + QStringLiteral(", no reading");
    // With the year, whatever the regional short form leaves out.
    const auto dayText = [](const QDate& day) {
        return day.toString(QStringLiteral("dd/MM/yyyy"));
    };
    return caption + QStringLiteral(", %1 to %2")
                         .arg(dayText(readings.front().day), dayText(readings.back().day));
}

QStringList historyTextLines(const QString& reference, const std::vector<ChartReading>& all) {
    QStringList lines{QStringLiteral("Tarvolin History: ") + reference};
    for (const ChartReading& r : all)
        lines.append(QStringLiteral("Date = %1 Level = %2 Spread = %3 Status = %4")
                         .arg(r.fecha, r.nivel, r.dispersion, r.estado));
    return lines;
}

void deleteChartPages(const QString& folder) {
    for (int n = 1; n <= kClearedChartPages; ++n)
        QFile::remove(chartPagePath(folder, n));
}

QStringList writeChartPages(const QString& folder, const std::vector<ChartReading>& all,
                            const QString& chartBase,
                            const std::function<void(const QString&)>& written) {
    QStringList paths;
    const auto pages = chartPageReadings(all);
    for (size_t k = 0; k < pages.size(); ++k) {
        const QString path = chartPagePath(folder, static_cast<int>(k) + 1);
        writeAnsiLines(path, chartPageLines(pages[k], chartBase));
        paths.append(path);
        if (written)
            written(path);
    }
    return paths;
}

std::optional<QString> neighbourChartPage(const QString& folder, const QString& currentFileName,
                                          int step) {
    const std::optional<int> current = chartPageNumber(currentFileName);
    if (!current)
        return std::nullopt;
    const QString path = chartPagePath(folder, *current + step);
    if (!QFile::exists(path))
        return std::nullopt;
    return path;
}

} // namespace tplus::desktop
