#include "chart_renderer.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tplus::desktop {

namespace {

// The chart service's own bar measures: 23 pixels a bar, 4 between bars.
constexpr double kBarWidth = 23;
constexpr double kBarGap = 4;
constexpr double kMargin = 8;

size_t barCount(const ChartRequest& request) {
    size_t n = 0;
    for (const auto& series : request.data)
        n = std::max(n, series.size());
    return n;
}

double valueAt(const ChartRequest& request, size_t series, size_t bar) {
    if (series >= request.data.size() || bar >= request.data[series].size())
        return std::nan("");
    return request.data[series][bar];
}

// The value at which a series' segment of a bar ends: the stack of that
// sign up to and including it.
double stackTop(const ChartRequest& request, size_t series, size_t bar) {
    double up = 0, down = 0;
    for (size_t s = 0; s <= series && s < request.data.size(); ++s) {
        const double v = valueAt(request, s, bar);
        if (!std::isfinite(v))
            continue;
        (v >= 0 ? up : down) += v;
    }
    const double own = valueAt(request, series, bar);
    return std::isfinite(own) && own < 0 ? down : up;
}

void drawBars(QPainter& p, const ChartRequest& request, const ChartGeometry& g) {
    const size_t bars = barCount(request);
    for (size_t bar = 0; bar < bars; ++bar) {
        double up = 0, down = 0;
        const double left = g.firstBarLeft + static_cast<double>(bar) * g.barStep;
        for (size_t s = 0; s < request.data.size(); ++s) {
            const double v = valueAt(request, s, bar);
            if (!std::isfinite(v) || v == 0)
                continue;
            double& base = v > 0 ? up : down;
            const double y0 = g.yFor(base), y1 = g.yFor(base + v);
            base += v;
            p.fillRect(QRectF(left, std::min(y0, y1), g.barWidth, std::abs(y1 - y0)),
                       request.seriesColor(s));
        }
    }
}

void drawMarkers(QPainter& p, const ChartRequest& request, const ChartGeometry& g) {
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const ChartMarker& m : request.markers) {
        if (m.dataSet < 0 || m.point < 0 || static_cast<size_t>(m.point) >= barCount(request))
            continue;
        const double v =
            stackTop(request, static_cast<size_t>(m.dataSet), static_cast<size_t>(m.point));
        const QPointF center(g.barCenter(m.point), g.yFor(v));
        p.setPen(Qt::NoPen);
        p.setBrush(m.color.isValid() ? m.color : QColor(Qt::red));
        if (m.shape == QLatin1String("s"))
            p.drawRect(QRectF(center.x() - m.size / 2, center.y() - m.size / 2, m.size, m.size));
        else
            p.drawEllipse(center, m.size / 2, m.size / 2);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

void drawAxis(QPainter& p, const ChartRequest& request, const ChartGeometry& g) {
    p.setPen(QColor(0x88, 0x88, 0x88));
    p.drawLine(QPointF(g.plot.left(), g.plot.bottom()), QPointF(g.plot.right(), g.plot.bottom()));
    if (!request.xAxis)
        return;
    QFont font = p.font();
    font.setPixelSize(request.axisFontSize);
    p.setFont(font);
    p.setPen(request.axisColor);
    const double labelTop = g.plot.bottom() + 3;
    for (int i = 0; i < request.xLabels.size(); ++i) {
        const QRectF box(g.barCenter(i) - g.barStep / 2 - 4, labelTop, g.barStep + 8,
                         request.axisFontSize + 4);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, request.xLabels[i]);
    }
}

void drawLegend(QPainter& p, const ChartRequest& request, const ChartGeometry& g) {
    if (request.legend.isEmpty() || g.legend.width() <= 0)
        return;
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    const double line = 16;
    double y = g.legend.center().y() - line * request.legend.size() / 2;
    for (int i = 0; i < request.legend.size(); ++i, y += line) {
        p.fillRect(QRectF(g.legend.left() + 6, y + 3, 10, 10),
                   request.seriesColor(static_cast<size_t>(i)));
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(QRectF(g.legend.left() + 20, y, g.legend.width() - 20, line),
                   Qt::AlignLeft | Qt::AlignVCenter, request.legend[i]);
    }
}

} // namespace

double ChartGeometry::yFor(double value) const {
    const double share = (value - rangeMin) / (rangeMax - rangeMin);
    return std::clamp(plot.bottom() - share * plot.height(), plot.top(), plot.bottom());
}

ChartGeometry chartGeometry(const ChartRequest& request) {
    ChartGeometry g;
    g.rangeMin = request.rangeMin;
    g.rangeMax = request.rangeMax;
    const double w = request.size.width(), h = request.size.height();
    const double legendWidth = request.legend.isEmpty() ? 0 : std::min(100.0, w / 5);
    const double axisBand = request.xAxis ? request.axisFontSize + 8 : 0;
    g.plot = QRectF(kMargin, kMargin, std::max(1.0, w - 2 * kMargin - legendWidth),
                    std::max(1.0, h - 2 * kMargin - axisBand));
    g.legend = QRectF(g.plot.right() + kMargin, kMargin, legendWidth, g.plot.height());
    const double bars = static_cast<double>(barCount(request));
    g.barWidth = kBarWidth;
    g.barStep = kBarWidth + kBarGap;
    // Bars that do not fit at their own width share the plot.
    if (bars > 0 && kBarGap + bars * g.barStep > g.plot.width()) {
        g.barStep = g.plot.width() / bars;
        g.barWidth = std::max(1.0, g.barStep * 0.85);
    }
    g.firstBarLeft = g.plot.left() + (g.barStep - g.barWidth);
    return g;
}

QImage renderChart(const ChartRequest& request) {
    QImage image(request.size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const ChartGeometry g = chartGeometry(request);
    QPainter p(&image);
    drawBars(p, request, g);
    drawAxis(p, request, g);
    drawMarkers(p, request, g);
    drawLegend(p, request, g);
    return image;
}

QByteArray renderChartPng(const ChartRequest& request) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    renderChart(request).save(&buffer, "PNG");
    return png;
}

} // namespace tplus::desktop
