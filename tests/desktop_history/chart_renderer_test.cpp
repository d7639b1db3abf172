#include "chart_pages.h"
#include "chart_renderer.h"

#include <QDate>
#include <QImage>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>

using namespace tplus::desktop;

namespace {

// The query as a chart page sends it once the browser has dropped the line
// breaks of the address and decoded "&amp;".
QUrlQuery pageQuery(const QString& keys) {
    return QUrlQuery(QUrl(QStringLiteral("tpluschart://local/chart?") + keys));
}

const QString kTwoSeries = QStringLiteral(
    "chs=300x150&chds=-50,80&chd=t:80,40,0|-50,-25,-10&chm=o,FF0000,0,1.0,9.0&cht=bvs"
    "&chdl=Level|Spread&chxt=x&chxl=0:|1/2|2/2|3/2|&chxs=0,0000dd,8&chco=0000FF80,0000FF40");

bool near(QRgb pixel, QRgb expected, int tolerance = 6) {
    return std::abs(qRed(pixel) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(pixel) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

// The run of pixels of one colour in a column, starting at row y and going
// in direction step (-1 up, +1 down).
int runLength(const QImage& image, int x, int y, int step, QRgb colour) {
    int n = 0;
    for (; y >= 0 && y < image.height() && near(image.pixel(x, y), colour); y += step)
        ++n;
    return n;
}

// Blue at 50 % and at 25 % over white.
const QRgb kLevel = qRgb(127, 127, 255);
const QRgb kSpread = qRgb(191, 191, 255);

TEST(ChartRenderer, TwoSeriesAndAMarkerAreDrawnWhereTheDataSays) {
    const ChartRequest request = parseChartRequest(pageQuery(kTwoSeries));
    const QImage image = QImage::fromData(renderChartPng(request), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(300, 150));

    const ChartGeometry g = chartGeometry(request);
    const int zero = static_cast<int>(std::lround(g.yFor(0)));
    const double unit = g.plot.height() / 130.0; // pixels per value over -50..80
    const int bar0 = static_cast<int>(g.barCenter(0));
    const int bar1 = static_cast<int>(g.barCenter(1));
    const int bar2 = static_cast<int>(g.barCenter(2));

    // The level goes up from zero, the negated spread down, each at its height.
    EXPECT_NEAR(runLength(image, bar0, zero - 1, -1, kLevel), 80 * unit, 2);
    EXPECT_NEAR(runLength(image, bar0, zero + 1, +1, kSpread), 50 * unit, 2);
    EXPECT_NEAR(runLength(image, bar2, zero + 1, +1, kSpread), 10 * unit, 2);
    EXPECT_EQ(runLength(image, bar2, zero - 2, -1, kLevel), 0) << "a level of 0 has no bar";
    // Bar 1 holds the red circle at the top of its level of 40.
    const int top1 = static_cast<int>(std::lround(g.yFor(40)));
    const QRgb marker = image.pixel(bar1, top1);
    EXPECT_GT(qRed(marker), 200);
    EXPECT_LT(qGreen(marker), 60);
    // Beside the circle, still on the bar (23 pixels wide): the level's height.
    EXPECT_NEAR(runLength(image, bar1 + 8, zero - 1, -1, kLevel), 40 * unit, 2);
    EXPECT_NEAR(runLength(image, bar1 + 8, zero + 1, +1, kSpread), 25 * unit, 2);
    // Between the bars and above the highest one: the white background.
    const int gap = static_cast<int>((g.barCenter(0) + g.barCenter(1)) / 2);
    EXPECT_EQ(image.pixel(gap, zero - 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(bar0, static_cast<int>(g.yFor(80)) - 3), qRgb(255, 255, 255));
    // The legend shows both colours right of the plot.
    bool levelKey = false, spreadKey = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = static_cast<int>(g.legend.left()); x < image.width(); ++x) {
            levelKey = levelKey || near(image.pixel(x, y), kLevel, 2);
            spreadKey = spreadKey || near(image.pixel(x, y), kSpread, 2);
        }
    EXPECT_TRUE(levelKey);
    EXPECT_TRUE(spreadKey);
}

TEST(ChartRenderer, TheKeysOfAChartPageAreRead) {
    const ChartRequest r = parseChartRequest(pageQuery(kTwoSeries));
    EXPECT_EQ(r.size, QSize(300, 150));
    EXPECT_EQ(r.rangeMin, -50);
    EXPECT_EQ(r.rangeMax, 80);
    ASSERT_EQ(r.data.size(), 2u);
    EXPECT_EQ(r.data[0], (std::vector<double>{80, 40, 0}));
    EXPECT_EQ(r.data[1], (std::vector<double>{-50, -25, -10}));
    ASSERT_EQ(r.markers.size(), 1u);
    EXPECT_EQ(r.markers[0].point, 1);
    EXPECT_EQ(r.markers[0].color, QColor(255, 0, 0));
    EXPECT_EQ(r.legend, (QStringList{"Level", "Spread"}));
    EXPECT_TRUE(r.xAxis);
    EXPECT_EQ(r.xLabels, (QStringList{"1/2", "2/2", "3/2"}));
    EXPECT_EQ(r.axisColor, QColor(0, 0, 0xdd));
    EXPECT_EQ(r.axisFontSize, 8);
    ASSERT_EQ(r.colors.size(), 2u);
    EXPECT_EQ(r.colors[1], QColor(0, 0, 255, 0x40));
}

TEST(ChartRenderer, AnEmptyPageAndBadValuesStillGiveAnImage) {
    struct Case {
        const char* keys;
        QSize size;
    };
    const Case cases[] = {
        {"chs=1000x300&chd=t|&chm&chxl=0:|", {1000, 300}},
        {"chs=50x40&chd=t:a,,3|-x&chm=o,zz,0,99.0,9.0|nonsense", {50, 40}},
        {"chs=99999x99999&chd=t:1", {kMaxChartSide, kMaxChartSide}},
        {"", {320, 200}},
    };
    for (const Case& c : cases) {
        const QImage image =
            QImage::fromData(renderChartPng(parseChartRequest(pageQuery(c.keys))), "PNG");
        EXPECT_EQ(image.size(), c.size) << c.keys;
    }
}

// A page someone wrote asks for far more than a chart page holds: the lists
// are cut to a page's bars and series, the first ones kept.
TEST(ChartRenderer, AHugeRequestIsCutToOnePageOfBars) {
    constexpr int kAsked = 200000;
    QStringList values, labels, markers, names;
    for (int i = 0; i < kAsked; ++i) {
        values << QString::number(i % 90);
        labels << QString::number(i);
        markers << QStringLiteral("o,FF0000,0,%1,9.0").arg(i);
    }
    for (int i = 0; i < 100; ++i)
        names << QStringLiteral("s%1").arg(i);
    const QString series = values.join(',');
    QStringList allSeries;
    for (int i = 0; i < 50; ++i)
        allSeries << series;
    const QString keys = "chs=300x150&chd=t:" + allSeries.join('|') + "&chxt=x&chxl=0:|" +
                         labels.join('|') + "|&chm=" + markers.join('|') +
                         "&chdl=" + names.join('|') +
                         "&chco=" + QStringList(kAsked, QStringLiteral("FF0000")).join(',');
    const ChartRequest r = parseChartRequest(pageQuery(keys));
    ASSERT_EQ(r.data.size(), static_cast<size_t>(kMaxChartSeries));
    for (const std::vector<double>& s : r.data) {
        ASSERT_EQ(s.size(), static_cast<size_t>(kMaxChartBars));
        EXPECT_EQ(s.front(), 0);
        EXPECT_EQ(s.back(), kMaxChartBars - 1);
    }
    ASSERT_EQ(r.xLabels.size(), kMaxChartBars);
    EXPECT_EQ(r.xLabels.front(), "0");
    EXPECT_EQ(r.xLabels.back(), QString::number(kMaxChartBars - 1));
    EXPECT_EQ(r.markers.size(), static_cast<size_t>(kMaxChartBars * kMaxChartSeries));
    EXPECT_EQ(r.legend.size(), kMaxChartSeries);
    EXPECT_EQ(r.colors.size(), static_cast<size_t>(kMaxChartSeries));
    EXPECT_EQ(QImage::fromData(renderChartPng(r), "PNG").size(), QSize(300, 150));
}

TEST(ChartRenderer, APageOfThirtyBarsIsKeptWhole) {
    QStringList values, labels;
    for (int i = 0; i < kMaxChartBars; ++i) {
        values << QString::number(i);
        labels << QString::number(i);
    }
    const ChartRequest r =
        parseChartRequest(pageQuery("chd=t:" + values.join(',') + "|" + values.join(',') +
                                    "&chxl=0:|" + labels.join('|') + "|"));
    ASSERT_EQ(r.data.size(), 2u);
    EXPECT_EQ(r.data[1].size(), static_cast<size_t>(kMaxChartBars));
    EXPECT_EQ(r.xLabels, labels);
}

} // namespace

// Days without a reading leave empty slots; a label that is not a day, the
// same day again or a year's turn take the next slot; long absences are cut.
TEST(ChartRenderer, DaysWithoutAReadingAreGaps) {
    const struct {
        QStringList labels;
        std::vector<double> expected;
    } cases[] = {
        {{"1/1", "2/1", "5/1"}, {0, 1, 4}},
        {{"30/12", "31/12", "2/1"}, {0, 1, 3}},
        {{"28/2", "1/3"}, {0, 2}}, // through 29 February
        {{"3/3", "3/3", "x", "4/3"}, {0, 1, 2, 3}},
        {{"1/1", "1/3"}, {0, kLongestGap + 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(daySlots(c.labels), c.expected) << c.labels.join(' ').toStdString();

    const ChartRequest request = parseChartRequest(
        pageQuery("chs=600x200&chds=-50,80&chd=t:40,40,40&cht=bvs&chxt=x&chxl=0:|1/1|2/1|5/1|"));
    const ChartGeometry g = chartGeometry(request);
    EXPECT_DOUBLE_EQ(g.barCenter(2) - g.barCenter(1), 3 * (g.barCenter(1) - g.barCenter(0)));
    const QImage image = renderChart(request);
    // Nothing is drawn in the two empty slots.
    const int y = static_cast<int>(g.yFor(20));
    for (double slot : {2.0, 3.0}) {
        const int x = static_cast<int>(g.firstBarLeft + slot * g.barStep + g.barWidth / 2);
        EXPECT_FALSE(near(image.pixel(x, y), qRgb(0, 0, 255), 60)) << slot;
    }
}

// Seventy readings of a hydrant, a day without one after every nine, and the
// logger gone for 23 days before its 65th reading.
std::vector<ChartReading> hydrantHistory() {
    std::vector<ChartReading> readings;
    QDate day(2024, 1, 1);
    for (int n = 0; n < 70; ++n) {
        if (n > 0 && n % 9 == 0)
            day = day.addDays(2);
        if (n == 64)
            day = day.addDays(23);
        readings.push_back({day.toString("dd/MM/yyyy"), day, QString::number(20 + n * 7 % 45),
                            QString::number(5 + n % 20), n % 11 == 3 ? "1" : "0"});
        day = day.addDays(1);
    }
    return readings;
}

// The request a chart page sends, as the browser reads its address.
ChartRequest requestOfPage(const std::vector<ChartReading>& page) {
    const QString text = chartPageLines(page, QStringLiteral("tpluschart://local")).join("");
    const qsizetype from = text.indexOf("src=\"") + 5;
    QString address = text.mid(from, text.indexOf('"', from) - from);
    address.replace("&amp;", "&");
    return parseChartRequest(QUrlQuery(QUrl(address)));
}

// A short absence keeps its empty days; a long one is shortened to
// kLongestGap slots, and the chart says so where it is: the axis broken
// and the missing days written over the break.
TEST(ChartRenderer, ALongAbsenceIsShortenedAndSaysItsMissingDays) {
    const auto pages = chartPageReadings(hydrantHistory());
    ASSERT_EQ(pages.size(), 3u);
    const ChartRequest request = requestOfPage(pages[2]);
    const ChartGeometry g = chartGeometry(request);
    // Readings 61 to 70: the 23 days before the 65th are its only break.
    EXPECT_EQ(g.breaks, (std::vector<ChartBreak>{{4, 23}}));
    EXPECT_EQ(breakText(g.breaks[0]), "23 days missing");
    EXPECT_DOUBLE_EQ(g.barCenter(4) - g.barCenter(3), (kLongestGap + 1) * g.barStep);
    EXPECT_TRUE(chartGeometry(requestOfPage(pages[1])).breaks.empty());

    const QImage image = renderChart(request);
    const double from = g.barLeft(3) + g.barWidth;
    const double to = g.barLeft(4);
    const auto inked = [&](const QRectF& area) {
        int ink = 0;
        for (int y = static_cast<int>(area.top()); y <= static_cast<int>(area.bottom()); ++y)
            for (int x = static_cast<int>(area.left()); x <= static_cast<int>(area.right()); ++x)
                ink += qGray(image.pixel(x, y)) < 110 ? 1 : 0; // darker than the axis
        return ink;
    };
    // The strokes across the axis and the text above them, inside the gap.
    const double middle = (from + to) / 2;
    EXPECT_GE(inked(QRectF(middle - 8, g.plot.bottom() - 6, 16, 12)), 8);
    EXPECT_GE(inked(QRectF(from, g.plot.bottom() - 30, to - from, 18)), 40);
    // The short gap of the page (two days, before bar 3) is plain.
    const double shortFrom = g.barLeft(2) + g.barWidth;
    ASSERT_GT(g.barLeft(3) - shortFrom, 2 * g.barStep);
    EXPECT_EQ(inked(QRectF(shortFrom, g.plot.bottom() - 30, g.barLeft(3) - shortFrom, 28)), 0);
}

// The value axis carries numbers, the legend names the leak circles, and no
// text is drawn smaller than 12 pixels, whatever the keys ask.
TEST(ChartRenderer, TheValueAxisTheLeakLegendAndLegibleLabels) {
    const ChartRequest request = parseChartRequest(pageQuery(kTwoSeries));
    const ChartGeometry g = chartGeometry(request);
    const QImage image = renderChart(request);
    // Text in the band left of the plot at the height of 0 and of 50.
    const auto inkLeftOfPlot = [&](double value) {
        const int y = static_cast<int>(g.yFor(value));
        for (int x = 0; x < static_cast<int>(g.plot.left()) - 2; ++x)
            for (int dy = -4; dy <= 4; ++dy)
                if (qGray(image.pixel(x, y + dy)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkLeftOfPlot(0));
    EXPECT_TRUE(inkLeftOfPlot(50));
    // A red circle in the legend, under the two series.
    bool redInLegend = false;
    for (int y = static_cast<int>(g.legend.top()); y < static_cast<int>(g.legend.bottom()); ++y)
        for (int x = static_cast<int>(g.legend.left()); x < static_cast<int>(g.legend.left()) + 20;
             ++x)
            redInLegend = redInLegend || near(image.pixel(x, y), qRgb(255, 0, 0), 40);
    EXPECT_TRUE(redInLegend);
    // The band under the plot holds 12-pixel labels, not the 8 asked for.
    EXPECT_GE(request.size.height() - g.plot.bottom(), 12 + 8);
}
