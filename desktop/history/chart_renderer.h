#pragma once

#include "chart_request.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <vector>

namespace tplus::desktop {

// A longer absence than the chart gives room to: the bar after it and the
// days without a reading before that bar.
struct ChartBreak {
    int bar = 0;
    qint64 missingDays = 0;
    bool operator==(const ChartBreak&) const = default;
};

// Where a chart puts its parts: the plot area, the legend, the bars.
struct ChartGeometry {
    QRectF plot;
    QRectF legend;
    double barWidth = 0;
    double firstBarLeft = 0;
    double barStep = 0;
    double rangeMin = 0, rangeMax = 100;
    // The slot of each bar: its place counted in bars, days without a
    // reading between two day labels leaving empty barSlots.
    std::vector<double> barSlots;
    // Where the time axis is shortened, each marked with its missing days.
    std::vector<ChartBreak> breaks;

    double slotOf(int bar) const {
        return bar >= 0 && static_cast<size_t>(bar) < barSlots.size() ? barSlots[bar] : bar;
    }
    double barLeft(int bar) const { return firstBarLeft + slotOf(bar) * barStep; }
    double barCenter(int bar) const { return barLeft(bar) + barWidth / 2; }
    // The height in the image of a value of the range (clamped to the plot).
    double yFor(double value) const;
};

ChartGeometry chartGeometry(const ChartRequest& request);

// The barSlots of bars labelled "day/month" in order: a day without a reading
// between two labels leaves an empty slot (at most kLongestGap in a row, a
// longer absence being a break); a label that is not a day, or the same day
// again, takes the next slot.
inline constexpr int kLongestGap = 6;
std::vector<double> daySlots(const QStringList& labels, std::vector<ChartBreak>* breaks = nullptr);
// What a break says on the chart: "23 days missing".
QString breakText(const ChartBreak& gap);

// Vertical bars, stacked: the positive values of a bar go up from zero one
// on the other, the negative ones down; markers on their points, the x axis
// with its labels and the legend. Unlike other types, drawn the same way.
QImage renderChart(const ChartRequest& request);
QByteArray renderChartPng(const ChartRequest& request);

} // namespace tplus::desktop
