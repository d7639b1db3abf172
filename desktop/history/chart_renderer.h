#pragma once

#include "chart_request.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>

namespace tplus::desktop {

// Where a chart puts its parts: the plot area, the legend, the bars.
struct ChartGeometry {
    QRectF plot;
    QRectF legend;
    double barWidth = 0;
    double firstBarLeft = 0;
    double barStep = 0;
    double rangeMin = 0, rangeMax = 100;

    double barCenter(int bar) const { return firstBarLeft + bar * barStep + barWidth / 2; }
    // The height in the image of a value of the range (clamped to the plot).
    double yFor(double value) const;
};

ChartGeometry chartGeometry(const ChartRequest& request);

// Vertical bars, stacked: the positive values of a bar go up from zero one
// on the other, the negative ones down; markers on their points, the x axis
// with its labels and the legend. Unlike other types, drawn the same way.
QImage renderChart(const ChartRequest& request);
QByteArray renderChartPng(const ChartRequest& request);

} // namespace tplus::desktop
