#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <vector>

namespace tplus::desktop {

// A red circle (or other shape) on one point of one data set ("chm").
struct ChartMarker {
    QString shape; // "o": circle
    QColor color;
    int dataSet = 0;
    int point = 0;
    double size = 9;
};

// The keys of a bar chart image request, as the chart pages send them.
struct ChartRequest {
    QSize size{320, 200};                  // chs; this without it
    double rangeMin = 0, rangeMax = 100;   // chds
    std::vector<std::vector<double>> data; // chd "t:", series by "|", NaN for a bad value
    std::vector<ChartMarker> markers;      // chm
    QString type = QStringLiteral("bvs");  // cht
    QStringList legend;                    // chdl
    bool xAxis = false;                    // chxt
    QStringList xLabels;                   // chxl, axis 0
    QColor axisColor{0x66, 0x66, 0x66};    // chxs
    int axisFontSize = 11;                 // chxs
    std::vector<QColor> colors;            // chco, RRGGBB or RRGGBBAA

    // The colour of a series: its chco entry, the last one repeated, or blue.
    QColor seriesColor(size_t series) const;
};

// The largest image a request may ask for; larger sizes are cut down.
inline constexpr int kMaxChartSide = 2000;
// A chart page shows 30 readings in two series: a request for more (from a
// page someone wrote) is cut down to these before anything is drawn.
inline constexpr int kMaxChartBars = 30;
inline constexpr int kMaxChartSeries = 8;

// Reads the keys of a query ("chs=1000x300&chds=-50,80&..."). Unknown keys
// and values that do not read are left at their defaults; lists longer than
// the bounds above are cut down to them.
ChartRequest parseChartRequest(const QUrlQuery& query);

// "RRGGBB" or "RRGGBBAA"; an invalid colour otherwise.
QColor chartColor(const QString& text);

} // namespace tplus::desktop
