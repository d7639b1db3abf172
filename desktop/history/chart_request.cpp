#include "chart_request.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tplus::desktop {

namespace {

// The first items of a list, never more than limit, read without splitting
// the rest of a text that may be very long.
QStringList firstItems(QStringView text, QChar separator, qsizetype limit,
                       Qt::SplitBehavior behavior = Qt::KeepEmptyParts) {
    QStringList items;
    for (const QStringView item : text.tokenize(separator, behavior)) {
        if (items.size() == limit)
            break;
        items.append(item.toString());
    }
    return items;
}

double number(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

void readSize(const QString& value, ChartRequest& request) {
    const QStringList parts = firstItems(value, QLatin1Char('x'), 3);
    if (parts.size() != 2)
        return;
    bool okW = false, okH = false;
    const int w = parts[0].toInt(&okW);
    const int h = parts[1].toInt(&okH);
    if (okW && okH && w > 0 && h > 0)
        request.size = QSize(std::min(w, kMaxChartSide), std::min(h, kMaxChartSide));
}

void readRange(const QString& value, ChartRequest& request) {
    const QStringList parts = firstItems(value, QLatin1Char(','), 3);
    if (parts.size() < 2)
        return;
    const double lo = number(parts[0]), hi = number(parts[1]);
    if (std::isfinite(lo) && std::isfinite(hi) && hi > lo) {
        request.rangeMin = lo;
        request.rangeMax = hi;
    }
}

void readData(const QString& value, ChartRequest& request) {
    if (!value.startsWith(QLatin1String("t:")))
        return;
    for (const QString& series :
         firstItems(QStringView(value).mid(2), QLatin1Char('|'), kMaxChartSeries)) {
        std::vector<double> values;
        if (!series.isEmpty())
            for (const QString& item : firstItems(series, QLatin1Char(','), kMaxChartBars))
                values.push_back(number(item));
        request.data.push_back(std::move(values));
    }
}

void readMarkers(const QString& value, ChartRequest& request) {
    for (const QString& entry :
         firstItems(value, QLatin1Char('|'), kMaxChartBars * kMaxChartSeries, Qt::SkipEmptyParts)) {
        const QStringList f = firstItems(entry, QLatin1Char(','), 5);
        if (f.size() < 5)
            continue;
        const double point = number(f[3]);
        const double set = number(f[2]);
        const double size = number(f[4]);
        if (!std::isfinite(point) || !std::isfinite(set) || !std::isfinite(size))
            continue;
        request.markers.push_back({f[0], chartColor(f[1]), static_cast<int>(set),
                                   static_cast<int>(std::lround(point)),
                                   std::clamp(size, 1.0, 100.0)});
    }
}

void readAxisLabels(const QString& value, ChartRequest& request) {
    // "0:|a|b|": the labels of axis 0, the last "|" ending the list.
    if (!value.startsWith(QLatin1String("0:")))
        return;
    // One more than the bars: the list begins with an empty item.
    QStringList labels = firstItems(QStringView(value).mid(2), QLatin1Char('|'), kMaxChartBars + 1);
    if (!labels.isEmpty() && labels.first().isEmpty())
        labels.removeFirst();
    if (!labels.isEmpty() && labels.last().isEmpty())
        labels.removeLast();
    request.xLabels = labels;
}

void readAxisStyle(const QString& value, ChartRequest& request) {
    const QStringList f = firstItems(value, QLatin1Char(','), 3);
    if (f.size() >= 2 && chartColor(f[1]).isValid())
        request.axisColor = chartColor(f[1]);
    if (f.size() >= 3) {
        const double size = number(f[2]);
        if (std::isfinite(size))
            request.axisFontSize = static_cast<int>(std::clamp(size, 4.0, 72.0));
    }
}

} // namespace

QColor chartColor(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 6 && t.size() != 8)
        return QColor();
    bool ok = false;
    const uint rgba = t.toUInt(&ok, 16);
    if (!ok)
        return QColor();
    if (t.size() == 6)
        return QColor((rgba >> 16) & 0xff, (rgba >> 8) & 0xff, rgba & 0xff);
    return QColor((rgba >> 24) & 0xff, (rgba >> 16) & 0xff, (rgba >> 8) & 0xff, rgba & 0xff);
}

QColor ChartRequest::seriesColor(size_t series) const {
    if (colors.empty())
        return QColor(0x33, 0x66, 0xcc);
    return colors[std::min(series, colors.size() - 1)];
}

ChartRequest parseChartRequest(const QUrlQuery& query) {
    ChartRequest request;
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("chs"))
            readSize(value, request);
        else if (key == QLatin1String("chds"))
            readRange(value, request);
        else if (key == QLatin1String("chd"))
            readData(value, request);
        else if (key == QLatin1String("chm"))
            readMarkers(value, request);
        else if (key == QLatin1String("cht"))
            request.type = value;
        else if (key == QLatin1String("chdl"))
            request.legend = firstItems(value, QLatin1Char('|'), kMaxChartSeries);
        else if (key == QLatin1String("chxt"))
            request.xAxis =
                firstItems(value, QLatin1Char(','), kMaxChartSeries).contains(QLatin1String("x"));
        else if (key == QLatin1String("chxl"))
            readAxisLabels(value, request);
        else if (key == QLatin1String("chxs"))
            readAxisStyle(value, request);
        else if (key == QLatin1String("chco"))
            for (const QString& c : firstItems(value, QLatin1Char(','), kMaxChartSeries))
                if (chartColor(c).isValid())
                    request.colors.push_back(chartColor(c));
    }
    return request;
}

} // namespace tplus::desktop
