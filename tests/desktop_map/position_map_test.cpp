#include "browser_test_support.h"
#include "main_window.h"
#include "report_content.h"
#include "report_files.h"
#include "short_date.h"
#include "wait_until.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>

using namespace tplus;
using namespace tplus::desktop;
using namespace tplus::desktop::test;
using tplus::test::waitUntil;

namespace {

const QString kScript = QStringLiteral("<img src=x onerror=\"document.title='ran'\">");

class PositionMap : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        const QDate day(2009, 11, 25);
        addLogger(fixedDb(), {1, "R1", 0, 0, day, 40, 8, "41.3851", "2.1734"});
        addLogger(fixedDb(), {2, "R2", 0, 1, day, 70, 20, "41.3900", "2.1800"});
        addLogger(fixedDb(), {3, kScript, 0, 2, day, 1, 1, "41.3800", "2.1650"});
        addLogger(fixedDb(), {4, "NOPOS", 0, 0, day});
        m_controller->chooseAllTarvolin();
    }

    QWebEnginePage* page() { return m_maps->positionMap().browser()->page(); }
    QString screenshot() const { return m_dir->file("UltPat.bmp"); }

    bool markersShown(int count) {
        return waitUntil(
            [&] {
                return evaluate(page(),
                                "document.body && document.body.getAttribute('data-markers')")
                           .toString() == QString::number(count);
            },
            20000, 50);
    }
};

// Pixels of more than a few colours: a page was drawn, not a blank area.
int colourCount(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

bool hasLeakRed(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 190 && qGreen(p) < 70 && qBlue(p) < 70)
                return true;
        }
    return false;
}

TEST_F(PositionMap, GoToMapShowsTheMarkersAndSavesTheScreenshotAfterEachOpening) {
    PositionMapWindow& window = m_maps->positionMap();
    EXPECT_FALSE(window.isVisible());
    m_controller->goToMap();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Tarvolin Position Map");
    EXPECT_EQ(window.dateLabel()->text(), shortDateText(QDate::currentDate()));
    ASSERT_TRUE(markersShown(4));
    EXPECT_EQ(window.browser()->url().fileName(), "google2.html");

    // The reference is on the map as text: nothing of it ran as markup.
    EXPECT_EQ(evaluate(page(), "document.title").toString(), "Tarvolin Position Map");
    EXPECT_EQ(evaluate(page(), "Array.prototype.map.call(document.querySelectorAll("
                               "'.tplus-label'), function(e){return e.textContent;}).join('|')")
                  .toString(),
              "R1|" + kScript + "|R2");
    // Drawn from the soundest to the worst: the leak is on top of the others.
    EXPECT_EQ(evaluate(page(), "window.tplusMapModel.drawn.join('|')").toString(),
              "R1|" + kScript + "|R2");
    // The logger without a position is not hidden at 0, 0: it is named.
    EXPECT_EQ(evaluate(page(), "document.getElementById('unplaced').textContent").toString(),
              "1 logger has no position");
    EXPECT_EQ(evaluate(page(), "document.getElementById('unplaced-list').style.display").toString(),
              "");
    evaluate(page(), "document.getElementById('unplaced').click()");
    EXPECT_EQ(evaluate(page(), "document.getElementById('unplaced-list').innerText").toString(),
              "NOPOS");
    EXPECT_TRUE(evaluate(page(), "document.getElementById('legend').textContent")
                    .toString()
                    .startsWith("No leakLeakMissedLeak and missedUnknown"));
    EXPECT_EQ(evaluate(page(), "document.querySelectorAll('.leaflet-pane img:not(.leaflet-tile)')"
                               ".length")
                  .toInt(),
              0);

    // A click on a marker picks its logger: "t" holds it, the poll reads it.
    evaluate(page(), "(function(){var m=window.tplusMap;"
                     "var p=m.latLngToContainerPoint([41.39,2.18]);"
                     "var r=m.getContainer().getBoundingClientRect();"
                     "var o={bubbles:true,clientX:r.left+p.x,clientY:r.top+p.y};"
                     "var c=m.getContainer().querySelector('canvas');"
                     "['mousedown','mouseup','click'].forEach(function(t){"
                     "c.dispatchEvent(new MouseEvent(t,o));});})()");
    EXPECT_EQ(evaluate(page(), "document.getElementsByName('t')[0].value").toString(), "R2");
    ASSERT_TRUE(waitUntil([&] { return window.pickedLoggerLabel()->text() == "R2"; }, 10000));
    EXPECT_EQ(
        evaluate(page(), "document.querySelector('.leaflet-popup-content').innerText").toString(),
        "R2\nDate: 25/11/2009\nLevel = 70\nSpread = 20");

    ASSERT_TRUE(waitUntil([&] { return QFile::exists(screenshot()); }, 20000));
    EXPECT_FALSE(window.screenshotTimer().isActive()) << "stopped once the screenshot is made";
    QImage first(screenshot(), "BMP");
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(953, 745));
    EXPECT_GT(colourCount(first), 20);
    EXPECT_TRUE(hasLeakRed(first)) << "the leak logger's marker is on it";
    keepScreenshot(window, "map-window.png");

    // A second opening writes it again over whatever is there.
    QFile junk(screenshot());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write("not a picture");
    junk.close();
    m_controller->goToMap();
    ASSERT_TRUE(waitUntil([&] { return !QImage(screenshot(), "BMP").isNull(); }, 20000));
    EXPECT_EQ(QImage(screenshot(), "BMP").size(), QSize(953, 745));
}

TEST_F(PositionMap, TheWindowHasTheLayoutOfItsPanel) {
    PositionMapWindow& window = m_maps->positionMap();
    window.show();
    EXPECT_EQ(window.size(), QSize(954, 698));
    EXPECT_EQ(window.browser()->geometry(), QRect(0, 0, 953, 745));
    QWidget* panel = window.historyButton()->parentWidget();
    EXPECT_EQ(panel->geometry(), QRect(0, 698 - 71, 954, 71));
    EXPECT_EQ(window.historyButton()->geometry(), QRect(592, 24, 209, 25));
    EXPECT_EQ(window.historyButton()->text(), "Tarvolin History");
    EXPECT_EQ(window.dateLabel()->pos(), QPoint(48, 32));
    EXPECT_EQ(window.pickedLoggerLabel()->pos(), QPoint(408, 32));
    bool caption = false;
    for (QLabel* label : panel->findChildren<QLabel*>())
        caption = caption ||
                  (label->text() == "Tarvolin serial number:" && label->pos() == QPoint(208, 32));
    EXPECT_TRUE(caption);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
}

// Many loggers stay readable: counts where markers would cover each other,
// each coloured by the worst state among its loggers, and every marker at
// the street zoom.
TEST_F(PositionMap, ManyLoggersAreCountedByTheirWorstStateUntilTheStreetZoom) {
    const QDate day(2009, 11, 25);
    for (int i = 0; i < 400; ++i)
        addLogger(fixedDb(),
                  {100 + i, QStringLiteral("M%1").arg(i, 3, 10, QChar('0')), 0, i == 7 ? 1 : 0, day,
                   1, 1, QString::number(41.38 + (i / 20) * 0.0004, 'f', 5),
                   QString::number(2.17 + (i % 20) * 0.0004, 'f', 5)});
    m_controller->chooseAllTarvolin();
    m_controller->goToMap();
    ASSERT_TRUE(markersShown(404));
    const auto number = [&](const char* script) { return evaluate(page(), script).toInt(); };
    ASSERT_LT(number("window.tplusMap.getZoom()"), 16);
    const int clusters = number("window.tplusMapModel.clusters.length");
    EXPECT_GT(clusters, 0);
    // Every positioned logger is in a count or drawn on its own, once.
    EXPECT_EQ(number("window.tplusMapModel.clusters.reduce(function(s,c){return s+c.count;},0)"
                     " + window.tplusMapModel.drawn.length"),
              403);
    // A count that holds the leak is red, and drawn above the sound ones.
    EXPECT_GE(evaluate(page(), "window.tplusMapModel.clusters.filter(function(c){"
                               "return c.color==='#d62728';}).length")
                  .toInt(),
              1);
    EXPECT_EQ(evaluate(page(), "window.tplusMapModel.clusters[window.tplusMapModel.clusters"
                               ".length-1].color")
                  .toString(),
              "#d62728");
    evaluate(page(), "window.tplusMap.setZoom(18, {animate: false}); 0");
    ASSERT_TRUE(
        waitUntil([&] { return number("window.tplusMapModel.clusters.length") == 0; }, 10000));
    EXPECT_EQ(number("window.tplusMapModel.drawn.length"), 403)
        << evaluate(page(), "JSON.stringify([window.tplusMap.getZoom(), "
                            "window.tplusMapModel.clusters.length, "
                            "document.body.getAttribute('data-drawn')])")
               .toString()
               .toStdString();
}

TEST_F(PositionMap, AnEmptyListStillOpensTheMap) {
    m_controller->serialList().clear();
    m_controller->goToMap();
    QFile file(m_dir->file("example.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "<markers>\r\n</markers>\r\n");
    EXPECT_TRUE(m_maps->positionMap().isVisible());
    EXPECT_TRUE(markersShown(0));
}

} // namespace

namespace {

TEST_F(PositionMap, GoToMapOfTheMainWindowWorksInBothModes) {
    addLogger(liftAndShiftDb(), {9, "L9", 0, 1, QDate(2009, 12, 2), 1, 1, "40.1", "-3.2"});
    TForm1 mainWindow(*m_controller);
    QPushButton* goToMap = nullptr;
    for (QPushButton* button : mainWindow.findChildren<QPushButton*>())
        if (button->text() == "Go to Map")
            goToMap = button;
    ASSERT_NE(goToMap, nullptr);
    EXPECT_TRUE(goToMap->isEnabled());

    goToMap->click();
    QFile fixed(m_dir->file("example.xml"));
    ASSERT_TRUE(fixed.open(QIODevice::ReadOnly));
    const QByteArray fixedMarkers = fixed.readAll();
    EXPECT_TRUE(fixedMarkers.contains("label=\"R2\"")) << fixedMarkers.toStdString();
    EXPECT_FALSE(fixedMarkers.contains("label=\"L9\""));
    EXPECT_TRUE(m_maps->positionMap().isVisible());

    m_controller->switchMode();
    goToMap->click();
    QFile liftAndShift(m_dir->file("example.xml"));
    ASSERT_TRUE(liftAndShift.open(QIODevice::ReadOnly));
    EXPECT_EQ(liftAndShift.readAll(),
              "<markers>\r\n <marker lat=\"40.1\" lng=\"-3.2\" label=\"L9\" icontype=\"1\" "
              "html=\"Date: 02/12/2009&lt;br&gt;Level = 1&lt;br&gt;Spread = 1\" />\r\n"
              "</markers>\r\n");
}

} // namespace

namespace {

TEST_F(PositionMap, TheTileAddressComesFromThePageSettings) {
    const QString tiles = QStringLiteral("tpluspage://home/tiles");
    m_dir->writeLines("pages.ini", {"# our own map", "tiles=" + tiles + "/{z}/{x}/{y}.png"});
    m_controller->goToMap();
    ASSERT_TRUE(markersShown(4));
    ASSERT_TRUE(waitUntil(
        [&] {
            return evaluate(page(), "document.querySelectorAll('img.leaflet-tile').length")
                       .toInt() > 0;
        },
        20000));
    const QString src =
        evaluate(page(), "document.querySelector('img.leaflet-tile').src").toString();
    EXPECT_TRUE(src.startsWith(tiles + "/") && src.endsWith(".png")) << src.toStdString();
}

} // namespace

namespace {

TEST_F(PositionMap, AReferenceWithAControlCharacterHidesNoMarker) {
    addLogger(fixedDb(), {5, "Evil\x01Ref", 0, 1, QDate(2009, 11, 25), 1, 1, "41.39", "2.17"});
    m_controller->chooseAllTarvolin();
    m_controller->goToMap();
    ASSERT_TRUE(markersShown(5));
    const QStringList labels =
        evaluate(page(), "Array.from(document.querySelectorAll('.tplus-label'))"
                         ".map(function (e) { return e.textContent; }).join('|')")
            .toString()
            .split('|');
    EXPECT_TRUE(labels.contains("Evil?Ref")) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains("R1")) << labels.join('|').toStdString();
}

TEST_F(PositionMap, AReferenceOutsideAsciiShowsAsWritten) {
    const QString reference = QString::fromUtf8("Peñíscola €1");
    addLogger(fixedDb(), {5, reference, 0, 1, QDate(2009, 11, 25), 1, 1, "40.35", "0.40"});
    m_controller->serialList().clear();
    m_controller->serialList().add(reference);
    m_controller->goToMap();
    ASSERT_TRUE(markersShown(1));
    EXPECT_EQ(evaluate(page(), "document.querySelector('.tplus-label').textContent").toString(),
              reference);
}

} // namespace

namespace {

// Where an element of the page is, in the page's pixels (null when absent).
QRectF pageRect(QWebEnginePage* page, const QString& selector) {
    const QVariantList box =
        evaluate(page, QStringLiteral("(function(){var e=document.querySelector('%1');"
                                      "if(!e)return [];var r=e.getBoundingClientRect();"
                                      "return [r.left,r.top,r.width,r.height];})()")
                           .arg(selector))
            .toList();
    if (box.size() != 4)
        return {};
    return {box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble()};
}

// The share of the area's pixels that are (nearly) white, as the input boxes,
// the zoom buttons and the legend are; the map's own colours are darker.
double whiteShare(const QImage& image, const QRect& area) {
    int white = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            white += qRed(p) >= 250 && qGreen(p) >= 250 && qBlue(p) >= 250 ? 1 : 0;
            ++all;
        }
    return all > 0 ? double(white) / all : 0;
}

// The part of the browser area the window shows above its bottom panel.
constexpr int kShownHeight = 698 - 71;

// With no tile server (the fixture's pages.ini) the map still says where it
// is: lines of latitude and longitude with their degrees and a scale bar in
// view, and its attribution names nothing that is not drawn.
TEST_F(PositionMap, WithoutTilesAGridAndAScaleShowWhereThingsAre) {
    m_controller->goToMap();
    ASSERT_TRUE(markersShown(4));
    const auto labels = [&] {
        return evaluate(page(), "Array.from(document.querySelectorAll('.tplus-grid-label'))"
                                ".map(function(e){return e.textContent;}).join('|')")
            .toString()
            .split('|', Qt::SkipEmptyParts);
    };
    const QStringList near = labels();
    ASSERT_GE(near.size(), 4) << near.join('|').toStdString();
    bool latitudeOfTheLoggers = false;
    for (const QString& label : near) {
        EXPECT_TRUE(label.endsWith(QChar(0x00b0))) << label.toStdString();
        const double degrees = label.chopped(1).toDouble();
        latitudeOfTheLoggers = latitudeOfTheLoggers || (degrees > 41.37 && degrees < 41.40);
    }
    EXPECT_TRUE(latitudeOfTheLoggers) << near.join('|').toStdString();
    const double nearStep =
        evaluate(page(), "document.body.getAttribute('data-grid-step')").toString().toDouble();
    EXPECT_GT(nearStep, 0);
    EXPECT_LE(nearStep, 0.01);

    const QString scale =
        evaluate(page(), "document.querySelector('.leaflet-control-scale-line').textContent")
            .toString();
    EXPECT_TRUE(QRegularExpression("^[0-9]+ k?m$").match(scale).hasMatch()) << scale.toStdString();
    const QRectF scaleBar = pageRect(page(), ".leaflet-control-scale-line");
    EXPECT_TRUE(QRectF(0, 0, 953, kShownHeight).contains(scaleBar))
        << "the scale bar is under the panel";

    // Zoomed out, the lines follow with a wider step.
    evaluate(page(), "window.tplusMap.setZoom(5, {animate: false}); 0");
    ASSERT_TRUE(waitUntil(
        [&] {
            return evaluate(page(), "document.body.getAttribute('data-grid-step')")
                       .toString()
                       .toDouble() >= 1;
        },
        10000));
    EXPECT_GE(labels().size(), 4);

    // Only what is drawn is named: tiles that never come are not.
    const auto attribution = [&] {
        return evaluate(page(), "document.querySelector('.leaflet-control-attribution')"
                                ".textContent")
            .toString();
    };
    EXPECT_EQ(attribution(), "Leaflet");
    evaluate(page(), "window.tileErrors = 0;"
                     "L.tileLayer('tpluspage://home/no-tiles/{z}/{x}/{y}.png',"
                     "{attribution: 'Missing Tiles'}).on('tileerror', function () {"
                     "++window.tileErrors; }).addTo(window.tplusMap); 0");
    ASSERT_TRUE(
        waitUntil([&] { return evaluate(page(), "window.tileErrors").toInt() > 0; }, 10000));
    EXPECT_EQ(attribution(), "Leaflet");
}

// A popup opened next to the input boxes or the zoom buttons is moved into
// the clear, never under them.
TEST_F(PositionMap, APopupKeepsClearOfTheInputsAndTheZoomButtons) {
    m_controller->goToMap();
    ASSERT_TRUE(markersShown(4));
    for (const char* selector : {"#fields", ".leaflet-control-zoom"}) {
        SCOPED_TRACE(selector);
        const QRectF box = pageRect(page(), selector);
        ASSERT_FALSE(box.isEmpty());
        // The leak logger just under the box, then its popup opened.
        evaluate(page(), QStringLiteral("(function(){var m=window.tplusMap;m.closePopup();"
                                        "var p=m.latLngToContainerPoint([41.39,2.18]);"
                                        "m.panBy([p.x-%1,p.y-%2],{animate:false});"
                                        "m.eachLayer(function(l){if(l.getPopup&&l.getPopup()&&"
                                        "l.getLatLng().equals([41.39,2.18]))l.openPopup();});"
                                        "})()")
                             .arg(box.center().x())
                             .arg(box.bottom() + 6));
        QRectF popup;
        ASSERT_TRUE(waitUntil(
            [&] {
                const QRectF before = pageRect(page(), ".leaflet-popup");
                QTest::qWait(300);
                popup = pageRect(page(), ".leaflet-popup");
                return !popup.isEmpty() && popup == before;
            },
            10000));
        EXPECT_FALSE(popup.intersects(box))
            << "popup " << popup.x() << "," << popup.y() << " " << popup.width() << "x"
            << popup.height() << " over " << box.x() << "," << box.y() << " " << box.width() << "x"
            << box.height();
        EXPECT_TRUE(QRectF(0, 0, 953, kShownHeight).contains(popup)) << "under the panel";
    }
}

// The report's picture: the map and its legend as the window shows them,
// without the input boxes and the zoom buttons, nothing of it in the strip
// the report leaves out, and names that print at a readable size.
TEST_F(PositionMap, TheReportPictureHasTheMapAloneAndNamesThatPrintReadably) {
    m_controller->goToMap();
    ASSERT_TRUE(markersShown(4));
    const QRect fields = pageRect(page(), "#fields").toAlignedRect();
    const QRect zoom = pageRect(page(), ".leaflet-control-zoom").toAlignedRect();
    const QRect legend = pageRect(page(), "#legend").toAlignedRect();
    ASSERT_FALSE(fields.isEmpty());
    ASSERT_FALSE(zoom.isEmpty());
    ASSERT_FALSE(legend.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(screenshot()); }, 20000));
    const QImage picture(screenshot(), "BMP");
    ASSERT_EQ(picture.size(), QSize(953, 745));
    // The window shows the page again as it was, then what the operator
    // sees has them; the picture does not.
    ASSERT_TRUE(waitUntil(
        [&] { return !evaluate(page(), "document.body.classList.contains('capture')").toBool(); },
        5000));
    QTest::qWait(500);
    const QImage shown = m_maps->positionMap().browser()->grab().toImage();
    EXPECT_GT(whiteShare(shown, fields), 0.5);
    EXPECT_GT(whiteShare(shown, zoom), 0.3);
    EXPECT_LT(whiteShare(picture, fields), 0.1);
    EXPECT_LT(whiteShare(picture, zoom), 0.1);

    // The legend, the scale and the attribution sit at the foot of what the
    // report keeps; the strip below holds none of them.
    const int kept = 745 - kMapScreenshotHiddenStrip;
    EXPECT_GT(whiteShare(picture, QRect(legend.left(), kept - 20, legend.width(), 12)), 0.3);
    EXPECT_EQ(whiteShare(picture, QRect(0, kept, 953, 745 - kept)), 0);
    for (const char* control : {".leaflet-control-scale", ".leaflet-control-attribution"}) {
        const QRectF box = pageRect(page(), control);
        EXPECT_LE(box.bottom(), kept) << control;
        EXPECT_GE(box.bottom(), kept - 40) << control;
    }

    // The report prints the picture across the page's width.
    QBuffer pdfBytes;
    pdfBytes.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&pdfBytes);
    setReportPageLayout(pdf);
    const double pointsPerPixel =
        pdf.pageLayout().paintRect(QPageLayout::Point).width() / kMapScreenshotWidth;
    const auto printedPoints = [&](const char* selector) {
        return evaluate(page(), QStringLiteral("parseFloat(getComputedStyle(document."
                                               "querySelector('%1')).fontSize)")
                                    .arg(selector))
                   .toDouble() *
               pointsPerPixel;
    };
    evaluate(page(), "window.tplusCapture(true); 0");
    EXPECT_GE(printedPoints(".tplus-label"), 8.5);
    EXPECT_GE(printedPoints(".tplus-grid-label"), 7.5);
    EXPECT_GE(printedPoints("#legend"), 7.5);
    evaluate(page(), "window.tplusCapture(false); 0");
    // On screen they keep their size.
    EXPECT_LT(printedPoints(".tplus-label"), 8.5);
}

} // namespace
