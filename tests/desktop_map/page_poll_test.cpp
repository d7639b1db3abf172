#include "browser_test_support.h"
#include "chart_pages.h"
#include "wait_until.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineView>

using namespace tplus;
using namespace tplus::desktop;
using namespace tplus::desktop::test;
using tplus::test::waitUntil;

namespace {

const QString kFourFields =
    QStringLiteral("<input type='text' name='y'><input type='text' name='x'>"
                   "<input type='text' name='z'><input type='text' name='t'>");

class PagePollTest : public MapFixture {
protected:
    QWebEnginePage* page() { return m_maps->positionMap().browser()->page(); }
    void set(const QString& name, const QString& value) {
        evaluate(
            page(),
            QStringLiteral("document.getElementsByName('%1')[0].value = '%2'").arg(name, value));
    }
    // One poll of the page, waited for; whether the page had every name.
    bool pollOnce() {
        QSignalSpy spy(&m_maps->pagePoll(), &PagePoll::polled);
        m_maps->pagePoll().pollNow();
        EXPECT_TRUE(spy.wait(10000));
        return !spy.isEmpty() && spy.first().first().toBool();
    }
};

TEST_F(PagePollTest, APickedLoggerReachesTheLabelAndTheHistoryGraphDrawsIt) {
    addReading(fixedDb(), {"R7", QDate(2009, 11, 20), 0, 30, 8});
    addReading(fixedDb(), {"R7", QDate(2009, 11, 25), 1, 45, 12});
    EXPECT_FALSE(m_controller->pagePollTimer().isActive()) << "stopped at start-up";
    showTestPage("poll.html", kFourFields);
    // The completed document started the main window's poll.
    EXPECT_TRUE(m_controller->pagePollTimer().isActive());
    EXPECT_EQ(m_controller->pagePollTimer().interval(), 2000);

    set("t", "R7");
    QLabel* picked = m_maps->positionMap().pickedLoggerLabel();
    ASSERT_TRUE(waitUntil([&] { return picked->text() == QLatin1String("R7"); }, 10000));
    EXPECT_EQ(m_maps->selectedReference(), "R7");

    m_maps->positionMap().historyButton()->click();
    HistoryGraphWindow& graph = m_maps->historyGraph();
    EXPECT_TRUE(graph.isVisible());
    EXPECT_EQ(graph.historyText()->toPlainText(),
              "Tarvolin History: R7\n"
              "Date = 20/11/2009 Level = 30 Spread = 8 Status = 0\n"
              "Date = 25/11/2009 Level = 45 Spread = 12 Status = 1");
    QFile page1(m_dir->file(chartPageName(1)));
    ASSERT_TRUE(page1.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page1.readAll().contains("&amp;chd=t:30,45|-8,-12\r\n"));
    EXPECT_TRUE(m_dialogs.notices.isEmpty());
}

TEST_F(PagePollTest, APageWithoutZNeverYieldsT) {
    showTestPage("noz.html", "<input type='text' name='y'><input type='text' name='x'>"
                             "<input type='text' name='t' value='R1'>");
    m_maps->positionMap().setPickedLogger("before");
    set("y", "41.5");
    EXPECT_FALSE(pollOnce());
    EXPECT_EQ(m_maps->pagePoll().value("y"), "41.5") << "names before the missing one are read";
    EXPECT_EQ(m_maps->selectedReference(), "");
    EXPECT_EQ(m_maps->positionMap().pickedLoggerLabel()->text(), "before");
}

TEST_F(PagePollTest, AnEmptiedFieldKeepsTheOldValueAndOnlyTextInputsCount) {
    showTestPage("fields.html", "<input type='text' name='y'><input type='text' name='x'>"
                                "<input type='hidden' name='z' value='9'>"
                                "<input type='text' name='t'>");
    set("t", "R1");
    set("x", "2.17");
    EXPECT_TRUE(pollOnce());
    EXPECT_EQ(m_maps->selectedReference(), "R1");
    set("t", "");
    set("x", "");
    EXPECT_TRUE(pollOnce());
    EXPECT_EQ(m_maps->selectedReference(), "R1");
    EXPECT_EQ(m_maps->pagePoll().value("x"), "2.17");
    EXPECT_EQ(m_maps->pagePoll().value("z"), "") << "a hidden input is not read";
    EXPECT_EQ(m_maps->positionMap().pickedLoggerLabel()->text(), "R1");
    set("t", "<b>R2</b>");
    EXPECT_TRUE(pollOnce());
    EXPECT_EQ(m_maps->positionMap().pickedLoggerLabel()->text(), "<b>R2</b>");
    EXPECT_EQ(m_maps->positionMap().pickedLoggerLabel()->textFormat(), Qt::PlainText);
}

TEST_F(PagePollTest, ThePickerPageFillsLatitudeAndLongitudeOnAClick) {
    PositionMapWindow& window = m_maps->positionMap();
    window.show();
    ASSERT_TRUE(loadAndWait(*window.browser(), m_dir->file("marcarxy.html")));
    PagePoll picker({"y", "x"}, 2000);
    picker.setPage(page());
    // A click in the middle of the map: the world view is centred on 0, 0.
    evaluate(page(),
             "(function(){var m=document.getElementById('map');var r=m.getBoundingClientRect();"
             "var o={bubbles:true,clientX:r.left+r.width/2,clientY:r.top+r.height/2};"
             "m.dispatchEvent(new MouseEvent('mousedown',o));"
             "m.dispatchEvent(new MouseEvent('mouseup',o));"
             "m.dispatchEvent(new MouseEvent('click',o));})()");
    QSignalSpy spy(&picker, &PagePoll::polled);
    ASSERT_TRUE(waitUntil(
        [&] {
            picker.pollNow();
            spy.wait(2000);
            return !picker.value("y").isEmpty();
        },
        15000));
    EXPECT_NEAR(picker.value("y").toDouble(), 0.0, 5.0);
    EXPECT_NEAR(picker.value("x").toDouble(), 0.0, 5.0);
    EXPECT_TRUE(spy.last().first().toBool());
}

} // namespace
