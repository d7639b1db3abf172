#include "chart_renderer.h"

#include <QBuffer>
#include <QDate>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tplus::desktop {

namespace {

// The chart service's own bar measures: 23 pixels a bar, 4 between bars.
constexpr double kBarWidth = 23;
constexpr double kBarGap = 4;
constexpr double kMargin = 8;
// Room left of the plot for the value axis' numbers.
constexpr double kValueAxisWidth = 34;
// No text smaller than this, whatever the request asks (8 pixels is not legible).
constexpr int kSmallestText = 12;
const QColor kBreakColor(0x55, 0x55, 0x55);

int textSize(int asked) {
    return std::max(asked, kSmallestText);
}

// A step of 1, 2 or 5 times a power of ten giving about six lines.
double valueStep(double span) {
    const double rough = span / 6;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * power >= rough)
            return factor * power;
    return 10 * power;
}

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
        const double left = g.barLeft(static_cast<int>(bar));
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

// Numbers and ticks on the left of the plot.
void drawValueAxis(QPainter& p, const ChartRequest& request, const ChartGeometry& g) {
    if (!(g.rangeMax > g.rangeMin))
        return;
    QFont font = p.font();
    font.setPixelSize(kSmallestText);
    p.setFont(font);
    const double step = valueStep(g.rangeMax - g.rangeMin);
    for (double v = std::ceil(g.rangeMin / step) * step; v <= g.rangeMax + step / 1000; v += step) {
        const double y = g.yFor(v);
        // Ticks beside the plot, never across it: the bars are transparent.
        p.setPen(QColor(0x88, 0x88, 0x88));
        p.drawLine(QPointF(g.plot.left() - 3, y), QPointF(g.plot.left(), y));
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(QRectF(0, y - kSmallestText, g.plot.left() - 4, 2 * kSmallestText),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'g', 6));
    }
    (void)request;
}

void drawAxis(QPainter& p, const ChartRequest& request, const ChartGeometry& g) {
    p.setPen(QColor(0x88, 0x88, 0x88));
    p.drawLine(QPointF(g.plot.left(), g.plot.bottom()), QPointF(g.plot.right(), g.plot.bottom()));
    if (!request.xAxis)
        return;
    QFont font = p.font();
    font.setPixelSize(textSize(request.axisFontSize));
    p.setFont(font);
    p.setPen(request.axisColor);
    const double labelTop = g.plot.bottom() + 3;
    const QFontMetricsF metrics(font);
    // A label that would touch the one before is left out: every bar keeps
    // its place, the dates stay readable.
    double free = -1e9;
    for (int i = 0; i < request.xLabels.size(); ++i) {
        const double width = metrics.horizontalAdvance(request.xLabels[i]);
        const double left = g.barCenter(i) - width / 2;
        if (left < free)
            continue;
        p.drawText(QRectF(left, labelTop, width + 1, textSize(request.axisFontSize) + 4),
                   Qt::AlignHCenter | Qt::AlignTop, request.xLabels[i]);
        free = left + width + 6;
    }
}

void drawLegend(QPainter& p, const ChartRequest& request, const ChartGeometry& g) {
    if (request.legend.isEmpty() || g.legend.width() <= 0)
        return;
    QFont font = p.font();
    font.setPixelSize(kSmallestText);
    p.setFont(font);
    const double line = 18;
    // The circles of the markers have a line of their own: they are the leak days.
    const bool markers = !request.markers.empty();
    const double lines = static_cast<double>(request.legend.size()) + (markers ? 1 : 0);
    double y = g.legend.center().y() - line * lines / 2;
    for (int i = 0; i < request.legend.size(); ++i, y += line) {
        p.fillRect(QRectF(g.legend.left() + 6, y + 4, 10, 10),
                   request.seriesColor(static_cast<size_t>(i)));
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(QRectF(g.legend.left() + 20, y, g.legend.width() - 20, line),
                   Qt::AlignLeft | Qt::AlignVCenter, request.legend[i]);
    }
    if (markers) {
        const ChartMarker& m = request.markers.front();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(m.color.isValid() ? m.color : QColor(Qt::red));
        p.drawEllipse(QPointF(g.legend.left() + 11, y + 9), 5, 5);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(QRectF(g.legend.left() + 20, y, g.legend.width() - 20, line),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Leak"));
    }
}

// A shortened stretch of the time axis: the axis broken by two slanted
// strokes in the middle of the gap, its missing days written above them.
void drawBreaks(QPainter& p, const ChartGeometry& g) {
    QFont font = p.font();
    font.setPixelSize(kSmallestText);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    for (const ChartBreak& gap : g.breaks) {
        const double from = g.barLeft(gap.bar - 1) + g.barWidth;
        const double to = g.barLeft(gap.bar);
        const double middle = (from + to) / 2;
        const double y = g.plot.bottom();
        p.fillRect(QRectF(middle - 5, y - 1, 10, 3), Qt::white);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(kBreakColor, 1.5));
        for (const double dx : {-4.0, 2.0})
            p.drawLine(QPointF(middle + dx - 3, y + 6), QPointF(middle + dx + 3, y - 6));
        p.setRenderHint(QPainter::Antialiasing, false);
        const QString text = breakText(gap);
        const double width = metrics.horizontalAdvance(text) + 2;
        p.drawText(
            QRectF(middle - width / 2, y - 10 - kSmallestText * 1.5, width, kSmallestText * 1.5),
            Qt::AlignHCenter | Qt::AlignBottom, text);
    }
}

} // namespace

QString breakText(const ChartBreak& gap) {
    return QStringLiteral("%1 days missing").arg(gap.missingDays);
}

std::vector<double> daySlots(const QStringList& labels, std::vector<ChartBreak>* breaks) {
    std::vector<double> barSlots;
    QDate previous;
    double slot = -1;
    for (const QString& label : labels) {
        const QStringList parts = label.split(QLatin1Char('/'));
        bool dayOk = false, monthOk = false;
        const int day = parts.size() == 2 ? parts[0].toInt(&dayOk) : 0;
        const int month = parts.size() == 2 ? parts[1].toInt(&monthOk) : 0;
        // A leap year, so that 29/2 reads; the year turns where the month goes back.
        int year = previous.isValid() ? previous.year() : 2000;
        QDate date = dayOk && monthOk ? QDate(year, month, day) : QDate();
        if (date.isValid() && previous.isValid() && date < previous) {
            date = QDate(year + 1, month, day);
            if (!date.isValid())
                date = QDate(year + 4, month, day);
        }
        const qint64 days = date.isValid() && previous.isValid() ? previous.daysTo(date) : 1;
        slot += static_cast<double>(std::clamp<qint64>(days, 1, kLongestGap + 1));
        if (breaks && days - 1 > kLongestGap)
            breaks->push_back({static_cast<int>(barSlots.size()), days - 1});
        barSlots.push_back(slot);
        if (date.isValid())
            previous = date;
    }
    return barSlots;
}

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
    const double axisBand = request.xAxis ? textSize(request.axisFontSize) + 8 : 0;
    const double left = kMargin + kValueAxisWidth;
    g.plot = QRectF(left, kMargin, std::max(1.0, w - left - kMargin - legendWidth),
                    std::max(1.0, h - 2 * kMargin - axisBand));
    g.legend = QRectF(g.plot.right() + kMargin, kMargin, legendWidth, g.plot.height());
    g.barSlots = daySlots(request.xLabels, &g.breaks);
    // Bars without a label (more data than labels) follow the last one.
    while (g.barSlots.size() < barCount(request))
        g.barSlots.push_back(g.barSlots.empty() ? 0 : g.barSlots.back() + 1);
    const double bars = g.barSlots.empty() ? 0 : g.barSlots.back() + 1;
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
    drawValueAxis(p, request, g);
    drawBars(p, request, g);
    drawAxis(p, request, g);
    drawBreaks(p, g);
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
