#include "browser_setup.h"
#include "browser_test_support.h"
#include "chart_pages.h"
#include "page_settings.h"
#include "wait_until.h"

#include <QTest>

#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWebEngineView>

using namespace tplus;
using namespace tplus::desktop;
using namespace tplus::desktop::test;
using tplus::test::Engine;
using tplus::test::waitUntil;

namespace {

class HistoryGraph : public OnBothEngines<DesktopFixture> {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        prepareBrowserProfile();
        HistoryGraphWindow::Sources sources;
        sources.database = [this]() -> db::Connection& { return m_session->working(); };
        sources.selectedReference = [this] { return m_reference; };
        sources.chartBase = QString::fromLatin1(kDefaultChartBase);
        m_graph = std::make_unique<HistoryGraphWindow>(std::move(sources), m_dialogs);
    }
    void TearDown() override {
        m_graph.reset();
        DesktopFixture::TearDown();
    }

    QWebEnginePage* page() { return m_graph->browser()->page(); }
    QString shownPage() { return m_graph->browser()->url().fileName(); }
    bool shows(const QString& name) {
        return waitUntil([&] { return shownPage() == name && !page()->isLoading(); }, 20000);
    }
    void addHistory(const QString& reference, int count) {
        for (int i = 0; i < count; ++i)
            addReading(fixedDb(), {reference, QDate(2009, 1, 1).addDays(i), i % 3 == 0 ? 1 : 0,
                                   10 + i, i % 9});
    }

    // The browser area holds the level's blue at 50 % and a red circle.
    bool showsLevelAndMarker() {
        const QImage image = m_graph->browser()->grab().toImage();
        bool level = false, red = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                level = level || (std::abs(qRed(p) - 127) < 6 && std::abs(qBlue(p) - 255) < 6);
                red = red || (qRed(p) > 220 && qGreen(p) < 40 && qBlue(p) < 40);
            }
        return level && red;
    }

    // A reading without a usable date: text on SQLite, which sorts after
    // every number; NULL on PostgreSQL, which sorts last.
    void addUndatedReading(const QString& reference) {
        const QString fecha = engine() == Engine::Sqlite ? "'bad'" : "NULL";
        ASSERT_TRUE(
            fixedDb().exec("INSERT INTO Recepcion_Tplus (referencia_gis, fecha, nivel) VALUES ('" +
                           reference + "', " + fecha + ", 5)"));
    }

    QString m_reference;
    std::unique_ptr<HistoryGraphWindow> m_graph;
};

TEST_P(HistoryGraph, OpeningShowsTheLastPageWithTheChartDrawnLocally) {
    addHistory("R31", 31);
    m_reference = "R31";
    m_graph->show();
    EXPECT_EQ(m_graph->windowTitle(), "Patrols Graph");
    ASSERT_TRUE(shows("googlechart2.html"));
    // The image of the page's eleven-line address came from our renderer.
    ASSERT_TRUE(
        waitUntil([&] { return evaluate(page(), "document.images[0].complete").toBool(); }, 20000));
    EXPECT_EQ(evaluate(page(), "document.images[0].naturalWidth").toInt(), 1000);
    EXPECT_EQ(evaluate(page(), "document.images[0].naturalHeight").toInt(), 300);
    EXPECT_EQ(m_graph->historyText()->document()->blockCount(), 32);
    // Over the chart: the reference, the page and its dates with the year;
    // the chart fits the browser area without a scroll bar.
    ASSERT_TRUE(waitUntil(
        [&] {
            return evaluate(page(), "(document.getElementById('tplus-caption')||{}).textContent")
                       .toString() == "R31 - page 2 of 2, 31/01/2009 to 31/01/2009";
        },
        20000))
        << evaluate(page(), "(document.getElementById('tplus-caption')||{}).textContent")
               .toString()
               .toStdString();
    EXPECT_LE(evaluate(page(), "document.documentElement.scrollWidth").toInt(),
              evaluate(page(), "document.documentElement.clientWidth").toInt());
    EXPECT_LE(evaluate(page(), "document.documentElement.scrollHeight").toInt(),
              evaluate(page(), "document.documentElement.clientHeight").toInt());
    // The keys after the first line arrived too: the level bar and its red circle.
    ASSERT_TRUE(waitUntil([&] { return showsLevelAndMarker(); }, 20000));
    keepScreenshot(*m_graph, "history-graph-page2.png", engine());

    m_graph->previousButton()->click();
    ASSERT_TRUE(shows("googlechart1.html"));
    ASSERT_TRUE(
        waitUntil([&] { return evaluate(page(), "document.images[0].complete").toBool(); }, 20000));
    EXPECT_EQ(evaluate(page(), "document.images[0].naturalWidth").toInt(), 1000);
    keepScreenshot(*m_graph, "history-graph-page1.png", engine());
    m_graph->previousButton()->click(); // no page 0
    m_graph->nextButton()->click();
    ASSERT_TRUE(shows("googlechart2.html"));
    m_graph->nextButton()->click(); // no page 3
    QTest::qWait(300);
    EXPECT_EQ(shownPage(), "googlechart2.html");
    EXPECT_TRUE(m_dialogs.notices.isEmpty());
}

TEST_P(HistoryGraph, EachOpeningRebuildsThePagesOfTheSelectedLogger) {
    addHistory("BIG", 95);
    addHistory("SMALL", 3);
    m_dir->writeLines(chartPageName(11), {"kept"});
    m_reference = "BIG";
    m_graph->show();
    ASSERT_TRUE(shows("googlechart4.html"));
    m_graph->hide();
    m_reference = "SMALL";
    m_graph->show();
    ASSERT_TRUE(shows("googlechart1.html"));
    EXPECT_FALSE(QFile::exists(m_dir->file(chartPageName(2))));
    EXPECT_TRUE(QFile::exists(m_dir->file(chartPageName(11))));
    EXPECT_EQ(m_graph->historyText()->document()->blockCount(), 4);
    // Showing a visible window again is no opening.
    m_reference = "BIG";
    m_graph->show();
    EXPECT_FALSE(QFile::exists(m_dir->file(chartPageName(2))));
}

TEST_P(HistoryGraph, AReadingWithoutADateKeepsThePagesBeforeItAndNeverThePreviousChart) {
    const struct {
        int good;
        const char* shown; // the chart page left in view, "" for none
        const char* notice;
    } cases[] = {
        {34, "googlechart1.html",
         "\nReading 35 of \"R\" has no date. The graph shows page 1, written before it."},
        {2, "", "\nReading 3 of \"R\" has no date. No chart page was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.good);
        ASSERT_TRUE(fixedDb().exec("DELETE FROM Recepcion_Tplus"));
        m_dialogs.notices.clear();
        addHistory("PREVIOUS", 40);
        m_reference = "PREVIOUS";
        m_graph->show();
        ASSERT_TRUE(shows("googlechart2.html"));
        m_graph->hide();

        for (int i = 0; i < c.good; ++i)
            addReading(fixedDb(), {"R", QDate(2010, 1, 1).addDays(i), 0, 10, 2});
        addUndatedReading("R");
        m_reference = "R";
        m_graph->show();
        EXPECT_EQ(m_dialogs.notices, QStringList{QString::fromUtf8(kNoChartMessage) + c.notice})
            << m_dialogs.notices.join('|').toStdString();
        EXPECT_TRUE(m_dialogs.notices.value(0).startsWith(
            QString::fromUtf8("Seleccione un tarvolin para mostrar su gr\xc3\xa1"
                              "fica\n")));
        if (*c.shown) {
            ASSERT_TRUE(shows(c.shown));
        } else {
            ASSERT_TRUE(waitUntil([&] { return !page()->isLoading(); }, 20000));
            QTest::qWait(300);
            EXPECT_FALSE(chartPageNumber(shownPage())) << shownPage().toStdString();
        }
        EXPECT_FALSE(QFile::exists(m_dir->file(chartPageName(2))));
        // The readings before the failure, never the previous logger's.
        const QString text = m_graph->historyText()->toPlainText();
        EXPECT_TRUE(text.startsWith("Tarvolin History: R\n")) << text.toStdString();
        EXPECT_EQ(m_graph->historyText()->document()->blockCount(), 1 + c.good);
        m_graph->hide();
    }
}

TEST_P(HistoryGraph, TheWindowHasItsLayout) {
    m_graph->show();
    EXPECT_EQ(m_graph->size(), QSize(1016, 591));
    EXPECT_EQ(m_graph->browser()->geometry(), QRect(16, 16, 1001, 369));
    EXPECT_EQ(m_graph->previousButton()->geometry(), QRect(432, 392, 57, 25));
    EXPECT_EQ(m_graph->nextButton()->geometry(), QRect(504, 392, 57, 25));
    EXPECT_EQ(m_graph->historyText()->geometry(), QRect(16, 424, 1001, 161));
    EXPECT_EQ(m_graph->previousButton()->text(), "<");
    EXPECT_EQ(m_graph->nextButton()->text(), ">");
}

} // namespace

TPLUS_ON_BOTH_ENGINES(HistoryGraph);
