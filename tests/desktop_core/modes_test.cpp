#include "alias.h"
#include "both_engines.h"
#include "desktop_fixture.h"
#include "expected_problems.h"
#include "mock_clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

struct ParameterCase {
    QStringList arguments;
    bool importFromPda;
    bool openMap;
};

void expectFixedState(MainController& c) {
    EXPECT_EQ(c.mode(), OperatingMode::Fixed);
    EXPECT_EQ(c.statusText(), QStringLiteral(" Fixed Mode"));
    EXPECT_EQ(c.modeButtonCaption(), QStringLiteral("Change to Lift and Shift"));
    EXPECT_TRUE(c.menus().fixedDatabase);
    EXPECT_FALSE(c.menus().liftAndShiftDatabase);
    EXPECT_TRUE(c.menus().lastPatrol);
    EXPECT_FALSE(c.menus().liftAndShiftReport);
    EXPECT_EQ(c.session().workingAlias(), QStringLiteral("t+"));
}

void expectLiftAndShiftState(MainController& c) {
    EXPECT_EQ(c.mode(), OperatingMode::LiftAndShift);
    EXPECT_EQ(c.statusText(), QStringLiteral(" Lift and Shift Mode"));
    EXPECT_EQ(c.modeButtonCaption(), QStringLiteral("Change to Fixed"));
    EXPECT_FALSE(c.menus().fixedDatabase);
    EXPECT_TRUE(c.menus().liftAndShiftDatabase);
    EXPECT_FALSE(c.menus().lastPatrol);
    EXPECT_TRUE(c.menus().liftAndShiftReport);
    EXPECT_EQ(c.session().workingAlias(), QStringLiteral("t+it"));
}

class DesktopModes : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        addLogger(fixedDb(), {1, "F-2"});
        addLogger(fixedDb(), {2, "F-1"});
        addLogger(liftAndShiftDb(), {3, "L-1", 0, 1, QDate(2009, 11, 25)});
    }
};

// The lists each mode fills from its database, once per engine.
class DesktopModeLists : public OnBothEngines<DesktopModes> {};
TPLUS_ON_BOTH_ENGINES(DesktopModeLists);

} // namespace

TEST(DesktopStartParameters, ComparedExactlyAndByPosition) {
    const ParameterCase cases[] = {
        {{}, false, false},
        {{"i"}, true, false},
        {{"I"}, false, false},
        {{"x", "open"}, false, true},
        {{"open"}, false, false},
        {{"i", "open"}, true, true},
        {{"x", "Open"}, false, false},
        {{"open", "i"}, false, false},
    };
    for (const ParameterCase& c : cases) {
        const StartParameters p = StartParameters::fromArguments(c.arguments);
        EXPECT_EQ(p.importFromPda, c.importFromPda) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(p.openMap, c.openMap) << c.arguments.join(' ').toStdString();
    }
}

TEST_P(DesktopModeLists, StartWithoutParametersListsTheFixedDatabaseAndLaunchesBelquistOnce) {
    const QDateTime now(QDate(2009, 12, 1), QTime(23, 59, 58));
    tplus::test::MockClock clock(now);
    MainController& c = makeController();
    c.startUp();
    // Both pickers at the current date and time.
    EXPECT_EQ(c.datePanel().from, now);
    EXPECT_EQ(c.datePanel().to, now);
    expectFixedState(c);
    EXPECT_EQ(c.serialList().items(), QStringList({"F-1", "F-2"}));
    EXPECT_EQ(c.totalText(), QStringLiteral("2"));
    EXPECT_EQ(c.checkedOption(), FilterOption::AllTarvolin);
    EXPECT_FALSE(c.datePanel().visible);
    EXPECT_FALSE(c.historyVisible());
    EXPECT_EQ(m_starts, QStringList({"belquist.exe t+"}));
    EXPECT_EQ(m_pauses, QList<int>({500}));
    EXPECT_FALSE(c.deferredMapTimer().isActive());
    EXPECT_FALSE(c.pagePollTimer().isActive());
    EXPECT_TRUE(m_dialogs.asked.isEmpty());
}

TEST_F(DesktopModes, UpperCaseIIsNoParameter) {
    int pdaImports = 0;
    MainController& c = makeController({"I"});
    c.setLiftAndShiftPdaImport([&] { ++pdaImports; });
    c.startUp();
    expectFixedState(c);
    EXPECT_EQ(pdaImports, 0);
    EXPECT_EQ(c.serialList().items(), QStringList({"F-1", "F-2"}));
}

TEST_P(DesktopModeLists, LowerCaseIStartsInLiftAndShiftModeAndLeavesTheFixedDatabase) {
    int pdaImports = 0;
    QString aliasAtImport;
    MainController& c = makeController({"i"});
    c.setLiftAndShiftPdaImport([&] {
        ++pdaImports;
        aliasAtImport = c.session().workingAlias();
    });
    c.startUp();
    expectLiftAndShiftState(c);
    EXPECT_EQ(pdaImports, 1);
    EXPECT_EQ(aliasAtImport, QStringLiteral("t+it"));
    EXPECT_EQ(c.serialList().items(), QStringList({"L-1"}));
    EXPECT_EQ(c.checkedOption(), FilterOption::AllTarvolin);
    EXPECT_EQ(countRows(fixedDb(), "Tarvolin"), 2);
    EXPECT_EQ(m_starts, QStringList({"belquist.exe t+"}));
}

TEST_F(DesktopModes, OpenInSecondPlaceOpensTheMapOnceAfterTheDeferredTick) {
    int mapOpenings = 0;
    MainController& c = makeController({"x", "open"});
    c.setGoToMap([&] { ++mapOpenings; });
    c.startUp();
    expectFixedState(c);
    ASSERT_TRUE(c.deferredMapTimer().isActive());
    EXPECT_EQ(c.deferredMapTimer().interval(), 100);
    EXPECT_EQ(mapOpenings, 0); // not during the start itself
    ASSERT_TRUE(QTest::qWaitFor([&] { return mapOpenings > 0; }, 5000));
    EXPECT_FALSE(c.deferredMapTimer().isActive());
    QTest::qWait(300);
    EXPECT_EQ(mapOpenings, 1);
}

TEST_F(DesktopModes, OpenAloneOpensNothing) {
    MainController& c = makeController({"open"});
    c.startUp();
    EXPECT_FALSE(c.deferredMapTimer().isActive());
}

TEST_P(DesktopModeLists, ModeButtonTwiceReturnsToFixedWithFreshListsAndHiddenGrid) {
    MainController& c = makeController();
    c.startUp();
    c.selectReference("F-1");
    ASSERT_TRUE(c.historyVisible());
    c.chooseByDate();

    c.switchMode();
    expectLiftAndShiftState(c);
    EXPECT_FALSE(c.historyVisible());
    EXPECT_EQ(c.checkedOption(), FilterOption::AllTarvolin);
    EXPECT_EQ(c.serialList().items(), QStringList({"L-1"}));
    EXPECT_EQ(c.totalText(), QStringLiteral("1"));

    // A logger stored meanwhile shows on the way back: the list is refilled.
    addLogger(fixedDb(), {4, "F-3"});
    c.selectReference("L-1");
    c.switchMode();
    expectFixedState(c);
    EXPECT_FALSE(c.historyVisible());
    EXPECT_EQ(c.serialList().items(), QStringList({"F-1", "F-2", "F-3"}));
    EXPECT_EQ(c.totalText(), QStringLiteral("3"));
    // Only the start launched belquist.
    EXPECT_EQ(m_starts.size(), 1);
}

TEST(DesktopStartFailure, NoFixedDatabaseFileStopsTheStart) {
    tplus::test::ProgramDir dir(false);
    try {
        DatabaseSession session;
        FAIL() << "opened a missing database";
    } catch (const tplus::db::DatabaseError& error) {
        EXPECT_TRUE(error.text().contains(dir.file("t+.mdb"))) << error.what();
    }
}

using DesktopStartWithoutFtp = tplus::test::BothEngines;
TPLUS_ON_BOTH_ENGINES(DesktopStartWithoutFtp);

TEST_P(DesktopStartWithoutFtp, StopsTheStartAndWritesTheRefusedSelectDown) {
    ASSERT_TRUE(c->exec("DROP TABLE ftp"));
    c.reset();
    tplus::test::ExpectedProblems reported;
    try {
        DatabaseSession session;
        FAIL() << "opened without the ftp table";
    } catch (const tplus::db::DatabaseError& error) {
        EXPECT_TRUE(error.text().contains("ftp")) << error.what();
    }
    ASSERT_EQ(reported.texts().size(), 1);
    EXPECT_TRUE(reported.texts()[0].startsWith("Statement refused by t+: SELECT"))
        << reported.texts()[0].toStdString();
}
