#include "day_count.h"
#include "desktop_fixture.h"
#include "main_window.h"
#include "wait_until.h"

#include <algorithm>

using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

const QDate kLatestPatrol(2009, 11, 25);
const QDate kEarlierPatrol(2009, 11, 20);
const QDate kReport(2009, 12, 1);

QDateTime at(const QDate& day, int hour = 12) {
    return QDateTime(day, QTime(hour, 0));
}

// Patrol loggers (no repeater) and repeater loggers with every status.
class DesktopFilters : public OnBothEngines<DesktopFixture> {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        tplus::db::Connection& t = fixedDb();
        addLogger(t, {1, "P1", 0, 1, kLatestPatrol});
        addLogger(t, {2, "P2", 0, 0, kEarlierPatrol});
        addLogger(t, {3, "P3", 0, 3, kLatestPatrol});
        addLogger(t, {4, "P4", 0, 3, kEarlierPatrol});
        addLogger(t, {5, "R1", 77, 1, kReport});
        addLogger(t, {6, "R2", 77, 2, kReport});
        addLogger(t, {7, "R3", 77, 0, kReport});
        addLogger(t, {8, "alpha", 0, 0, kLatestPatrol});
        addReading(t, {"P1", kLatestPatrol, 1});
        addReading(t, {"P3", kLatestPatrol, 0});
        addReading(t, {"P2", kEarlierPatrol, 0});
        addReading(t, {"R1", kReport, 1});
        addReading(t, {"R1", QDate(2009, 11, 22), 1});
        addReading(t, {"alpha", QDate(2010, 1, 5), 0});
        // Another letter case is another reference for the "Missed" search.
        addReading(t, {"p2", QDate(2010, 1, 5), 0});
        addReading(t, {"P1", QDate(2010, 1, 4), 0});
        makeController().startUp();
    }
    MainController& c() { return *m_controller; }
    void searchFor(FilterOption option, const QDate& from, const QDate& to, bool range) {
        if (option == FilterOption::ByDate)
            c().chooseByDate();
        else if (option == FilterOption::Leak)
            c().chooseLeak();
        else
            c().chooseMissed();
        c().setFromDate(at(from, 23));
        c().setToDate(at(to, 0));
        c().setRangeBox(range);
        c().search();
    }
};

} // namespace

TEST(DesktopFiltersEmpty, EmptyDatabaseListsNothingAndCountsZero) {
    tplus::test::ProgramDir dir;
    ScriptedDialogs dialogs;
    DatabaseSession session;
    MainController c(session, dialogs, {});
    c.chooseAllTarvolin();
    EXPECT_TRUE(c.serialList().items().isEmpty());
    EXPECT_EQ(c.totalText(), QStringLiteral("0"));
    EXPECT_FALSE(latestPatrolDay(session.working()).has_value());
    c.chooseLeak();
    EXPECT_TRUE(c.serialList().items().isEmpty());
    c.chooseMissed();
    EXPECT_TRUE(c.serialList().items().isEmpty());
    EXPECT_EQ(c.totalText(), QStringLiteral("0"));
}

TEST_P(DesktopFilters, AllTarvolinIsOrderedWithoutRegardToCaseFromTheStart) {
    // References match without regard to case; they are ordered the same way.
    EXPECT_EQ(c().serialList().items(),
              QStringList({"alpha", "P1", "P2", "P3", "P4", "R1", "R2", "R3"}));
    EXPECT_EQ(c().totalText(), QStringLiteral("8"));
    c().chooseLeak();
    c().chooseAllTarvolin();
    // Sorted without regard to case from now on.
    EXPECT_EQ(c().serialList().items(),
              QStringList({"alpha", "P1", "P2", "P3", "P4", "R1", "R2", "R3"}));
    EXPECT_FALSE(c().datePanel().visible);
}

TEST_P(DesktopFilters, ReferencesOfAnyCaseTakeTheirSortedPlaceBeforeAndAfterLeak) {
    addLogger(fixedDb(), {9, "calle sol 51", 0, 0, kLatestPatrol});
    addLogger(fixedDb(), {10, "R-098", 0, 0, kLatestPatrol});
    addLogger(fixedDb(), {11, "Zona 2", 0, 0, kLatestPatrol});
    // Folded letter by letter, accented ones too.
    addLogger(fixedDb(), {12, "PEÑA 2", 0, 0, kLatestPatrol});
    addLogger(fixedDb(), {13, "peña 1", 0, 0, kLatestPatrol});
    const QStringList sorted{"alpha",  "calle sol 51", "P1", "P2", "P3", "P4",    "peña 1",
                             "PEÑA 2", "R-098",        "R1", "R2", "R3", "Zona 2"};
    c().chooseAllTarvolin();
    EXPECT_EQ(c().serialList().items(), sorted);
    EXPECT_EQ(c().totalText(), QStringLiteral("13"));
    c().chooseLeak();
    c().chooseAllTarvolin();
    EXPECT_EQ(c().serialList().items(), sorted);
    EXPECT_FALSE(c().datePanel().visible);
}

TEST_P(DesktopFilters, LeakTakesAndBeforeOrAndListsARepeaterLoggerTwice) {
    EXPECT_EQ(latestPatrolDay(fixedDb()), tplus::toDayNumber(kLatestPatrol));
    c().chooseLeak();
    // Status 1 always, status 3 only on the latest patrol day (P3, not P4),
    // and R1 again as a repeater logger with status 1.
    EXPECT_EQ(c().serialList().items(), QStringList({"P1", "P3", "R1", "R1"}));
    EXPECT_EQ(c().totalText(), QStringLiteral("4"));
    EXPECT_TRUE(c().datePanel().visible);
    EXPECT_TRUE(c().datePanel().rangeBoxVisible);
}

TEST_P(DesktopFilters, MissedComparesPatrolLoggersWithTheLatestPatrolDay) {
    c().setRangeBox(true);
    c().chooseMissed();
    EXPECT_EQ(c().serialList().items(), QStringList({"P2", "P4", "R2"}));
    EXPECT_EQ(c().totalText(), QStringLiteral("3"));
    EXPECT_FALSE(c().datePanel().rangeBoxVisible);
    EXPECT_FALSE(c().datePanel().rangeChecked);
}

TEST_P(DesktopFilters, ByDateSearchForOneDayAndForARange) {
    c().chooseByDate();
    EXPECT_TRUE(c().serialList().items().isEmpty());
    EXPECT_EQ(c().totalText(), QStringLiteral("8")); // kept until a search

    searchFor(FilterOption::ByDate, kLatestPatrol, kLatestPatrol, false);
    EXPECT_EQ(c().serialList().items(), QStringList({"P1", "P3"}));
    EXPECT_EQ(c().totalText(), QStringLiteral("2"));

    searchFor(FilterOption::ByDate, kEarlierPatrol, kLatestPatrol, true);
    EXPECT_EQ(c().serialList().items(), QStringList({"P1", "P2", "P3", "R1"}));

    searchFor(FilterOption::ByDate, kLatestPatrol.addDays(1), kEarlierPatrol, true);
    EXPECT_TRUE(c().serialList().items().isEmpty());
    EXPECT_EQ(c().totalText(), QStringLiteral("0"));
}

TEST_P(DesktopFilters, LeakSearchKeepsLeakReadingsOfTheDates) {
    searchFor(FilterOption::Leak, kEarlierPatrol, kReport, true);
    EXPECT_EQ(c().serialList().items(), QStringList({"P1", "R1"}));
    searchFor(FilterOption::Leak, kLatestPatrol, kLatestPatrol, false);
    EXPECT_EQ(c().serialList().items(), QStringList({"P1"}));
}

TEST_P(DesktopFilters, MissedSearchListsTheLoggersNotReadThatDay) {
    searchFor(FilterOption::Missed, kLatestPatrol, kLatestPatrol, false);
    EXPECT_EQ(c().serialList().items(), QStringList({"alpha", "P2", "P4", "R1", "R2", "R3"}));
    // Nothing read that day: every logger.
    searchFor(FilterOption::Missed, QDate(2010, 2, 1), QDate(2010, 2, 1), false);
    EXPECT_EQ(c().serialList().count(), 8);
    EXPECT_EQ(c().totalText(), QStringLiteral("8"));
    // alpha was read that day; "p2" is not P2; P1 was read the day before.
    searchFor(FilterOption::Missed, QDate(2010, 1, 5), QDate(2010, 1, 5), false);
    EXPECT_EQ(c().serialList().items(), QStringList({"P1", "P2", "P3", "P4", "R1", "R2", "R3"}));
}

TEST_P(DesktopFilters, MissedSearchTakesNoReferenceAndAnEmptyOneForTheSame) {
    tplus::db::Connection& t = fixedDb();
    ASSERT_TRUE(t.exec("INSERT INTO Tarvolin (nserie, referencia_gis, nserierep, estado) "
                       "VALUES (20, NULL, 0, 0)"));
    ASSERT_TRUE(t.exec("INSERT INTO Tarvolin (nserie, referencia_gis, nserierep, estado) "
                       "VALUES (21, '', 0, 0)"));
    const QStringList others{"P1", "P2", "P3", "P4", "R1", "R2", "R3"};
    for (const char* read : {"NULL", "''"}) {
        SCOPED_TRACE(read);
        ASSERT_TRUE(t.exec(QStringLiteral("DELETE FROM Recepcion_Tplus WHERE nserie = 20")));
        ASSERT_TRUE(t.exec(QStringLiteral("INSERT INTO Recepcion_Tplus (nserie, referencia_gis, "
                                          "estado, fecha) VALUES (20, %1, 0, ?)")
                               .arg(QLatin1String(read)),
                           {tplus::toDayNumber(QDate(2010, 1, 5))}));
        searchFor(FilterOption::Missed, QDate(2010, 1, 5), QDate(2010, 1, 5), false);
        EXPECT_EQ(c().serialList().items(), others);
    }
    // Not read that day: both listed, with the other loggers.
    searchFor(FilterOption::Missed, QDate(2010, 1, 4), QDate(2010, 1, 4), false);
    EXPECT_EQ(c().serialList().count(), 9);
    EXPECT_EQ(c().serialList().items().count(QString()), 2);
}

TEST_P(DesktopFilters, SearchHidesTheGridAndAllTarvolinSearchChangesNothing) {
    c().selectReference("R1");
    ASSERT_TRUE(c().historyVisible());
    c().chooseAllTarvolin();
    c().selectReference("R1");
    c().search();
    EXPECT_FALSE(c().historyVisible());
    EXPECT_EQ(c().serialList().count(), 8);
}

TEST_P(DesktopFilters, HistoryGridShowsDistinctReadingsNewestFirst) {
    addReading(fixedDb(), {"R1", kReport, 1}); // the same reading again
    addReading(fixedDb(), {"R1", QDate(2009, 11, 30), 0, 200, 3});
    addReading(fixedDb(), {"R1", QDate(2009, 11, 29), std::nullopt, 7, 8});
    addReading(fixedDb(), {"R1", QDate(2009, 11, 28), 2, 9, 9});
    c().selectReference("R1");
    EXPECT_TRUE(c().historyVisible());
    using Row = HistoryModel::Row;
    const std::vector<Row> expected = {
        {"01/12/2009", "10", "5", "Leak"}, {"30/11/2009", "200", "3", "Not Leak"},
        {"29/11/2009", "7", "8", "Leak"},  {"28/11/2009", "9", "9", "Leak"},
        {"22/11/2009", "10", "5", "Leak"},
    };
    EXPECT_EQ(c().history().rows(), expected);
    EXPECT_EQ(c().history().headerData(3, Qt::Horizontal).toString(), QStringLiteral("Status"));
    EXPECT_EQ(c().totalText(), QStringLiteral("8"));

    c().selectReference("P4"); // no readings: the header alone
    EXPECT_TRUE(c().history().rows().empty());
    EXPECT_TRUE(c().historyVisible());
}

TEST_P(DesktopFilters, HistoryValuesOfEveryKindShowAsStored) {
    // SQLite keeps what a column was given: a fraction or a text in a
    // number's column, read straight from the engine or, where it cannot
    // say it alike, the usual way.
    if (!fixedDb().spec().isSqlite())
        GTEST_SKIP() << "a server's columns keep their own kind";
    const int day = tplus::toDayNumber(QDate(2009, 11, 30));
    ASSERT_TRUE(fixedDb().exec(
        QStringLiteral("INSERT INTO Recepcion_Tplus (nserie, referencia_gis, fecha, estado, "
                       "nivel, dispersion) VALUES (1, 'R9', ?, 0, 12.5, 'n/a'), "
                       "(1, 'R9', ?, 1, 'alto', 7), (1, 'R9', NULL, NULL, NULL, 3)"),
        {day, day - 1}));
    c().selectReference("R9");
    using Row = HistoryModel::Row;
    const std::vector<Row> withFraction = {{"30/11/2009", "12.5", "n/a", "Not Leak"},
                                           {"29/11/2009", "alto", "7", "Leak"},
                                           {"", "", "3", "Leak"}};
    EXPECT_EQ(c().history().rows(), withFraction);
    ASSERT_TRUE(fixedDb().exec(
        QStringLiteral("UPDATE Recepcion_Tplus SET nivel = 12 WHERE referencia_gis = 'R9' AND "
                       "fecha = ?"),
        {day}));
    c().selectReference("R9");
    EXPECT_EQ(c().history().rows().front(), (Row{"30/11/2009", "12", "n/a", "Not Leak"}));
}

TEST_P(DesktopFilters, ALoggerOrAReadingWithoutADayIsNeverTheLatest) {
    addLogger(fixedDb(), {9, "P5", 0, 3, std::nullopt});
    ASSERT_TRUE(fixedDb().exec("INSERT INTO Recepcion_Tplus (nserie, referencia_gis, estado, "
                               "nivel, dispersion) VALUES (1, 'P1', 0, 77, 7)"));
    EXPECT_EQ(latestPatrolDay(fixedDb()), tplus::toDayNumber(kLatestPatrol));
    c().chooseLeak();
    EXPECT_EQ(c().serialList().items(), QStringList({"P1", "P3", "R1", "R1"}));
    c().chooseMissed();
    EXPECT_EQ(c().serialList().items(), QStringList({"P2", "P4", "R2"}));
    c().selectReference("P1");
    using Row = HistoryModel::Row;
    const std::vector<Row> expected = {{"04/01/2010", "10", "5", "Not Leak"},
                                       {"25/11/2009", "10", "5", "Leak"},
                                       {"", "77", "7", "Not Leak"}};
    EXPECT_EQ(c().history().rows(), expected);
}

TEST_P(DesktopFilters, AQuoteInAReferenceIsJustText) {
    addLogger(fixedDb(), {9, "O'Hara", 0, 1, kLatestPatrol});
    addReading(fixedDb(), {"O'Hara", kLatestPatrol, 1});
    c().chooseAllTarvolin();
    EXPECT_TRUE(c().serialList().items().contains("O'Hara"));
    c().selectReference("O'Hara");
    ASSERT_EQ(c().history().rows().size(), 1u);
    searchFor(FilterOption::ByDate, kLatestPatrol, kLatestPatrol, false);
    EXPECT_TRUE(c().serialList().items().contains("O'Hara"));
}

TPLUS_ON_BOTH_ENGINES(DesktopFilters);

// A list longer than a screen: its first screen at once, its exact total and
// then its rest once the window has painted, in the same order as a whole fill,
// without a reference lost or doubled across the part boundary, and every
// command meets the whole list.
class DesktopLongList : public OnBothEngines<DesktopFixture> {
protected:
    static constexpr int kLoggers = 700;
    void SetUp() override {
        DesktopFixture::SetUp();
        tplus::db::Connection& t = fixedDb();
        ASSERT_TRUE(t.beginTransaction());
        // Letter cases and an accent mixed, a reference twice, an empty one
        // and one without any: the order of the fold, the groups of the text.
        for (int i = 0; i < kLoggers; ++i) {
            const QString reference = i == 0   ? QString()
                                      : i == 1 ? QStringLiteral("")
                                      : i == 2 ? QStringLiteral("Ñu 5")
                                      : i == 3
                                          ? QStringLiteral("pozo 2")
                                          : QStringLiteral("%1ozo %2")
                                                .arg(i % 2 ? QLatin1Char('P') : QLatin1Char('p'))
                                                .arg(i / 2);
            addLogger(t, {1000 + i, reference});
        }
        ASSERT_TRUE(t.commit());
        makeController().startUp();
    }
    MainController& c() { return *m_controller; }
    // The list as a whole fill leaves it: in order without regard to case.
    QStringList wholeFill() {
        QStringList whole = allTarvolinReferences(fixedDb());
        std::stable_sort(whole.begin(), whole.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        return whole;
    }
    QStringList shown() {
        QAbstractItemModel& listed = c().listedReferences();
        QStringList out;
        for (int row = 0; row < listed.rowCount(); ++row)
            out << listed.index(row, 0).data().toString();
        return out;
    }
};

TEST_P(DesktopLongList, TheFirstScreenComesAtOnceThenTheTotalThenTheRest) {
    const QStringList inOrder = allTarvolinReferences(fixedDb());
    const QStringList whole = wholeFill();
    ASSERT_EQ(whole.size(), kLoggers - 1); // "pozo 2" twice
    const auto check = [&](const char* how) {
        SCOPED_TRACE(how);
        const QStringList first = shown();
        EXPECT_LT(first.size(), whole.size());
        EXPECT_EQ(first, inOrder.mid(0, first.size()));
        // No count before the first screen: the total is of what is listed.
        EXPECT_EQ(c().totalText(), QString::number(first.size()));
        // The window counts, then takes the rest, once it has painted.
        TForm1 window(c());
        window.show();
        EXPECT_TRUE(tplus::test::waitUntil([&] { return !c().serialList().hasRest(); }, 10000, 1));
        EXPECT_EQ(shown(), whole);
        EXPECT_EQ(c().totalText(), QString::number(whole.size()));
    };
    check("at the start");
    c().chooseLeak();
    c().chooseAllTarvolin();
    check("All Tarvolin");
}

TEST_P(DesktopLongList, TheTotalIsExactBeforeTheRestIsRead) {
    const QStringList whole = wholeFill();
    SerialListModel& list = c().serialList();
    const int rest = list.restNumber();
    const int firstScreen = list.count();
    ASSERT_TRUE(list.hasRest());
    EXPECT_TRUE(c().continueList(rest)); // the count
    EXPECT_EQ(c().totalText(), QString::number(whole.size()));
    EXPECT_TRUE(list.hasRest());
    EXPECT_EQ(list.count(), firstScreen);
    EXPECT_FALSE(c().continueList(rest)); // the rest
    EXPECT_FALSE(list.hasRest());
    EXPECT_EQ(shown(), whole);
    EXPECT_EQ(c().totalText(), QString::number(whole.size()));
    EXPECT_FALSE(c().continueList(rest));
}

TEST_P(DesktopLongList, TheRestComesAPartAStepInOrderWithItsTotalExact) {
    const QStringList whole = wholeFill();
    // On a server the one without a reference is read last and then goes to
    // its sorted place, at the top.
    QStringList beforeTheLast = whole;
    if (!fixedDb().spec().isSqlite())
        beforeTheLast.removeOne(QString());
    SerialListModel& list = c().serialList();
    // A part of one and parts that end just on and just past the last
    // reference: on a server the one without a reference sorts last and
    // comes with the part that reaches the end.
    for (int part : {1, 7, 498, 499, 20000}) {
        SCOPED_TRACE(part);
        c().setRestPart(part);
        c().chooseAllTarvolin();
        const int rest = list.restNumber();
        const int firstScreen = list.count();
        // The count a part a step: until it ends, the total is of the rows listed.
        int counting = 0;
        while (c().totalText() != QString::number(whole.size())) {
            EXPECT_EQ(c().totalText(), QString::number(firstScreen));
            ASSERT_TRUE(c().continueList(rest));
            ASSERT_LE(++counting, whole.size() / part + 1);
        }
        EXPECT_GE(counting, (whole.size() - 1) / part);
        EXPECT_EQ(list.count(), firstScreen);
        int steps = 0;
        for (bool more = true; more; ++steps) {
            ASSERT_LT(steps, whole.size());
            const int before = list.count();
            more = c().continueList(rest);
            EXPECT_GE(list.count() - before, more ? part : 0);
            EXPECT_LE(list.count() - before, part + 1);
            EXPECT_EQ(shown(), (more ? beforeTheLast : whole).mid(0, list.count()));
            EXPECT_EQ(c().totalText(), QString::number(whole.size()));
        }
        EXPECT_FALSE(list.hasRest());
        EXPECT_EQ(shown(), whole);
        const int left = static_cast<int>(whole.size()) - firstScreen;
        EXPECT_GE(steps, (left + part - 1) / part);
        EXPECT_LE(steps, left / part + 1);
    }
    // Replaced between two parts: the next part of the old rest never comes.
    c().setRestPart(7);
    c().chooseAllTarvolin();
    const int rest = list.restNumber();
    const int firstScreen = list.count();
    while (list.count() == firstScreen)
        ASSERT_TRUE(c().continueList(rest));
    c().chooseLeak();
    const QStringList leak = shown();
    EXPECT_FALSE(c().continueList(rest));
    EXPECT_EQ(shown(), leak);
    // And a command meets the whole list, its parts left read at once.
    c().chooseAllTarvolin();
    ASSERT_TRUE(c().continueList(list.restNumber()));
    ASSERT_TRUE(c().continueList(list.restNumber()));
    EXPECT_EQ(list.items(), whole);
    EXPECT_FALSE(list.hasRest());
}

TEST_P(DesktopLongList, TheRestOfAListReplacedMidwayNeverJoinsTheNewOne) {
    const QStringList whole = wholeFill();
    struct Case {
        const char* name;
        bool countedFirst;
    };
    for (const Case& step : {Case{"before its count", false}, Case{"after its count", true}}) {
        SCOPED_TRACE(step.name);
        c().chooseAllTarvolin();
        const int rest = c().serialList().restNumber();
        if (step.countedFirst) {
            ASSERT_TRUE(c().continueList(rest));
        }
        c().chooseLeak();
        const QStringList leak = shown();
        const QString total = c().totalText();
        EXPECT_FALSE(c().continueList(rest));
        EXPECT_FALSE(c().continueList(rest));
        EXPECT_EQ(shown(), leak);
        EXPECT_EQ(c().totalText(), total);
        // A new "All Tarvolin" is whole again, with its own count.
        c().chooseAllTarvolin();
        const int again = c().serialList().restNumber();
        EXPECT_NE(again, rest);
        EXPECT_FALSE(c().continueList(rest));
        EXPECT_TRUE(c().continueList(again));
        EXPECT_FALSE(c().continueList(again));
        EXPECT_EQ(shown(), whole);
        EXPECT_EQ(c().totalText(), QString::number(whole.size()));
    }
}

TEST_P(DesktopLongList, ScrollingToTheEndBeforeTheCountGivesTheWholeListAndItsTotal) {
    const QStringList whole = wholeFill();
    QAbstractItemModel& listed = c().listedReferences();
    ASSERT_TRUE(listed.canFetchMore(QModelIndex()));
    listed.fetchMore(QModelIndex());
    EXPECT_FALSE(c().serialList().hasRest());
    EXPECT_EQ(shown(), whole);
    EXPECT_EQ(c().totalText(), QString::number(whole.size()));
}

TEST_P(DesktopLongList, ACommandBeforeTheRestMeetsTheWholeList) {
    const QStringList whole = wholeFill();
    const QStringList kept = whole.filter(QStringLiteral("ozo 34"), Qt::CaseInsensitive);
    ASSERT_GT(kept.size(), 10); // "pozo 34" to "Pozo 349" in both cases
    c().setSearchText(QStringLiteral("ozo 34"));
    EXPECT_EQ(shown(), kept);
    EXPECT_EQ(c().totalText(), QString::number(kept.size()));
    // A fill under a search text is whole at once.
    c().chooseLeak();
    c().chooseAllTarvolin();
    EXPECT_EQ(shown(), kept);
    EXPECT_EQ(c().totalText(), QString::number(kept.size()));
    EXPECT_EQ(c().serialList().items(), whole);
}

TPLUS_ON_BOTH_ENGINES(DesktopLongList);
