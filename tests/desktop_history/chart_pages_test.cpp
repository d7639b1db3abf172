#include "chart_pages.h"
#include "desktop_fixture.h"
#include "io_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

using namespace tplus;
using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

const QDate kFirstDay(2009, 1, 1);
const QString kBase = QStringLiteral("tpluschart://local");

// Reading i of a history: day 1 January 2009 + i, level i, spread i % 7,
// status 1 on every fifth reading.
void addHistory(db::Connection& c, const QString& reference, int count) {
    for (int i = 0; i < count; ++i)
        addReading(c, {reference, kFirstDay.addDays(i), i % 5 == 0 ? 1 : 0, i, i % 7});
}

// The expected variable lines of the page holding readings first..last-1.
struct VariableLines {
    std::string data, markers, labels;
};

VariableLines expectedLines(int first, int last) {
    std::string levels, spreads, markers, labels;
    for (int i = first; i < last; ++i) {
        levels += (levels.empty() ? "" : ",") + std::to_string(i);
        spreads += (spreads.empty() ? "-" : ",-") + std::to_string(i % 7);
        if (i % 5 == 0)
            markers += (markers.empty() ? "=" : "|") + std::string("o,FF0000,0,") +
                       std::to_string(i - first) + ".0,9.0";
        const QDate d = kFirstDay.addDays(i);
        labels += std::to_string(d.day()) + "/" + std::to_string(d.month()) + "|";
    }
    const std::string data = first == last ? "&amp;chd=t" : "&amp;chd=t:" + levels + "|" + spreads;
    return {data, "&amp;chm" + markers, "&amp;chxl=0:|" + labels};
}

QList<QByteArray> fileLines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_TRUE(!lines.isEmpty() && lines.last().isEmpty()) << "ends with a line break";
    lines.removeLast();
    for (QByteArray& line : lines) {
        EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
        line.chop(1);
    }
    return lines;
}

class ChartPages : public OnBothEngines<DesktopFixture> {
protected:
    QString folder() const { return m_dir->path(); }
    QString page(int n) const { return QDir(folder()).filePath(chartPageName(n)); }

    void expectPage(int n, int first, int last) {
        const QList<QByteArray> lines = fileLines(page(n));
        ASSERT_EQ(lines.size(), 12) << "page " << n;
        const VariableLines v = expectedLines(first, last);
        const std::string fixed[] = {"<img src=\"tpluschart://local/chart?",
                                     "chs=1000x300",
                                     "&amp;chds=-50,80",
                                     v.data,
                                     v.markers,
                                     "&amp;cht=bvs",
                                     "&amp;chdl=Level|Spread",
                                     "&amp;chxt=x",
                                     v.labels,
                                     "&amp;chxs=0,0000dd,8",
                                     "&amp;chco=0000FF80,0000FF40\"",
                                     "alt=\"Sample chart\" />"};
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(lines[i].toStdString(), fixed[i]) << "page " << n << " line " << i + 1;
    }
};

TEST_P(ChartPages, ReadingsArePagedByThirtyWithTheExactLines) {
    struct Case {
        int readings;
        int pages;
    };
    for (const Case c : {Case{0, 1}, Case{30, 1}, Case{31, 2}, Case{60, 2}}) {
        SCOPED_TRACE(c.readings);
        const QString reference = QStringLiteral("R%1").arg(c.readings);
        addHistory(fixedDb(), reference, c.readings);
        deleteChartPages(folder());
        const QStringList written =
            writeChartPages(folder(), historyReadings(fixedDb(), reference), kBase);
        ASSERT_EQ(written.size(), c.pages);
        EXPECT_EQ(written.last(), page(c.pages));
        EXPECT_FALSE(QFile::exists(page(c.pages + 1)));
        expectPage(1, 0, std::min(c.readings, 30));
        expectPage(c.pages, (c.pages - 1) * 30, c.readings);
    }
}

TEST_P(ChartPages, TheHistoryTextListsEveryReadingAfterItsTitle) {
    addReading(fixedDb(), {"H", QDate(2009, 11, 25), 1, 45, 12});
    addReading(fixedDb(), {"H", QDate(2009, 11, 20), std::nullopt, 30, 8});
    const QStringList expected{
        "Tarvolin History: H",
        "Date = 20/11/2009 Level = 30 Spread = 8 Status = ",
        "Date = 25/11/2009 Level = 45 Spread = 12 Status = 1",
    };
    EXPECT_EQ(historyTextLines("H", historyReadings(fixedDb(), "H")), expected);
    EXPECT_EQ(historyTextLines("none", historyReadings(fixedDb(), "none")),
              QStringList{"Tarvolin History: none"});
}

TEST_P(ChartPages, TheReferenceMatchesWithoutCaseAndWithoutWildcards) {
    struct Case {
        const char* stored;
        int count;
    };
    for (const Case c :
         {Case{"A_1", 2}, Case{"a_1", 1}, Case{"AB1", 4}, Case{"A%1", 8}, Case{"O'Hara", 16}})
        addHistory(fixedDb(), c.stored, c.count);
    const std::pair<QString, size_t> lookups[] = {{"A_1", 3}, {"AB1", 4},     {"A%1", 8},
                                                  {"%", 0},   {"o'hara", 16}, {"", 0}};
    for (const auto& [reference, readings] : lookups)
        EXPECT_EQ(historyReadings(fixedDb(), reference).size(), readings)
            << reference.toStdString();
}

TEST_P(ChartPages, PagingGoesToAPageThatExistsAndNowhereElse) {
    for (int n = 1; n <= 12; ++n)
        m_dir->writeLines(chartPageName(n), {"page"});
    struct Case {
        QString shown;
        int step;
        int expected; // 0: nothing
    };
    const Case cases[] = {
        {"googlechart11.html", +1, 12}, {"googlechart10.html", -1, 9}, {"googlechart1.html", -1, 0},
        {"googlechart12.html", +1, 0},  {"google2.html", +1, 0},       {"googlechart.html", +1, 0},
        {"xgooglechart3.html", +1, 0},  {"googlechart3.htm", -1, 0},   {"", +1, 0},
    };
    for (const Case& c : cases) {
        const std::optional<QString> next = neighbourChartPage(folder(), c.shown, c.step);
        if (c.expected == 0)
            EXPECT_FALSE(next.has_value()) << c.shown.toStdString();
        else
            EXPECT_EQ(next.value_or(QString()), page(c.expected)) << c.shown.toStdString();
    }
}

TEST_P(ChartPages, OpeningClearsPagesOneToTenOnly) {
    for (int n = 1; n <= 12; ++n)
        m_dir->writeLines(chartPageName(n), {"old"});
    deleteChartPages(folder());
    for (int n = 1; n <= 10; ++n)
        EXPECT_FALSE(QFile::exists(page(n))) << n;
    EXPECT_TRUE(QFile::exists(page(11)));
    EXPECT_TRUE(QFile::exists(page(12)));
}

TEST_P(ChartPages, APageThatCannotBeWrittenEndsTheWriting) {
    addHistory(fixedDb(), "R", 31);
    const QString blocked = QDir(folder()).filePath("blocked");
    EXPECT_THROW(writeChartPages(blocked, historyReadings(fixedDb(), "R"), kBase), tplus::IoError);
}

TEST_P(ChartPages, NoPageIsWrittenThroughALinkPlantedAtItsName) {
    addHistory(fixedDb(), "R", 31);
    QTemporaryDir outside;
    const QString kept = outside.filePath("root-owned");
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("KEEP");
    }
    ASSERT_TRUE(QFile::link(kept, page(2)));
    EXPECT_THROW(writeChartPages(folder(), historyReadings(fixedDb(), "R"), kBase), tplus::IoError);
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "KEEP");
    EXPECT_TRUE(QFile::exists(page(1))) << "the pages before it are written";
}

} // namespace

TPLUS_ON_BOTH_ENGINES(ChartPages);

TEST(ChartPageCaption, TheReferenceThePageAndItsDatesWithTheYear) {
    const std::vector<ChartReading> readings = {
        {"1/1/24", QDate(2024, 1, 1), "1", "2", "0"},
        {"30/1/24", QDate(2024, 1, 30), "1", "2", "1"},
    };
    EXPECT_EQ(chartPageCaption("R1", 2, 3, readings), "R1 - page 2 of 3, 01/01/2024 to 30/01/2024");
    EXPECT_EQ(chartPageCaption("R1", 1, 1, {}), "R1 - page 1 of 1, no reading");
}
