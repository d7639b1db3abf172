// A patrol file goes in whole or not at all: one transaction, a progress
// display that can stop it, a summary at the end.
#include "case_name.h"
#include "mock_clock.h"
#include "patrol_file.h"
#include "patrol_import.h"
#include "patrol_import_commands.h"
#include "patrol_rows.h"
#include "program_dir_fixture.h"
#include "scripted_dialogs.h"

#include "ansi_text_file.h"
#include "database_backups.h"
#include "io_error.h"
#include "pause.h"
#include "program_start.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tplus;
using namespace tplus::desktop;
using tplus::test::PrintTo;

namespace {

constexpr int kLines = 10000;
const QDate kToday(2009, 12, 1);

// A display that fails part way, as an error in the middle of an import would.
class FailingProgress : public ProgressDisplay {
public:
    explicit FailingProgress(int failAt) : m_failAt(failAt) {}
    bool setProgress(int done, int) override {
        if (done >= m_failAt)
            throw std::runtime_error("disk I/O error");
        return true;
    }

private:
    int m_failAt;
};

class PatrolTransaction : public ::testing::Test {
protected:
    void SetUp() override {
        fixed = dir.open("t+");
        lift = dir.open("t+it");
        for (db::Connection* c : {fixed.get(), lift.get()}) {
            ASSERT_TRUE(test::storeOldData(*c));
            c->setQuietRefusals(true);
        }
        patrolFile = dir.file("patrol.csv");
        writeAnsiLines(patrolFile, test::patrolFileLines(kLines, 10000000, {17, 9000}));
        setProgramStarter([](const ProgramStartRequest&) { return true; });
        setPauseFunction([](int) {});
    }
    void TearDown() override {
        setProgramStarter({});
        setPauseFunction({});
    }

    test::ProgramDir dir;
    test::MockClock clock{QDateTime(kToday, QTime(10, 0))};
    std::unique_ptr<db::Connection> fixed;
    std::unique_ptr<db::Connection> lift;
    ScriptedDialogs dialogs;
    QString patrolFile;
};

} // namespace

TEST_F(PatrolTransaction, WholeFileShowsItsProgressAndASummary) {
    dialogs.confirmAnswers = {true};
    dialogs.fileAnswers = {patrolFile};
    EXPECT_TRUE(importFromFileFixed(dialogs, *fixed));
    EXPECT_EQ(test::rowCount(*fixed, "Tarvolin"), 1 + kLines - 2);
    EXPECT_EQ(test::rowCount(*fixed, "Recepcion_Tplus"), 1 + kLines - 2);
    ASSERT_EQ(dialogs.notices.size(), 1);
    const QStringList notice = dialogs.notices.first().split('\n');
    EXPECT_EQ(notice.first(), QStringLiteral("10,000 lines: 9,998 imported, 2 refused"));
    // Each refused line has its logger and its reading listed.
    EXPECT_EQ(notice.filter("line 19: ").size(), 2) << notice.join('\n').toStdString();
    EXPECT_EQ(notice.filter("line 9002: ").size(), 2) << notice.join('\n').toStdString();
    EXPECT_EQ(dialogs.progressTexts, QStringList{"Importing \"" + patrolFile + "\""});
    // The display hears of every stretch of lines, rising, and of the end.
    ASSERT_GT(dialogs.progressSteps.size(), 100);
    EXPECT_EQ(dialogs.progressSteps.first(), qMakePair(0, kLines));
    EXPECT_EQ(dialogs.progressSteps.last(), qMakePair(kLines, kLines));
    for (int i = 1; i < dialogs.progressSteps.size(); ++i)
        EXPECT_GT(dialogs.progressSteps.at(i).first, dialogs.progressSteps.at(i - 1).first);
}

struct StopCase {
    const char* name;
    bool liftAndShift;
    bool byError; // else cancelled by the operator
};

class PatrolImportStopped : public PatrolTransaction,
                            public ::testing::WithParamInterface<StopCase> {};

TEST_P(PatrolImportStopped, InTheMiddleStoresNothingAndSaysSo) {
    const StopCase& c = GetParam();
    db::Connection& target = c.liftAndShift ? *lift : *fixed;
    const QStringList before = test::loggerRows(target);
    const QStringList readingsBefore = test::readingRows(target);
    const QStringList lines = readPatrolFile(patrolFile);
    PatrolImportOptions options;
    options.replaceLoggerTables = c.liftAndShift;
    if (c.byError) {
        FailingProgress failing(kLines / 2);
        options.progress = &failing;
        try {
            importPatrolLines(target, lines, kToday, patrolFile, options);
            FAIL() << "an import that failed went through";
        } catch (const OperationError& error) {
            EXPECT_TRUE(error.text().contains("disk I/O error")) << error.text().toStdString();
            EXPECT_TRUE(error.text().contains("nothing was stored")) << error.text().toStdString();
            EXPECT_TRUE(error.text().contains(patrolFile)) << error.text().toStdString();
        }
    } else {
        dialogs.cancelAtStep = kLines / 2;
        const std::unique_ptr<ProgressDisplay> progress = dialogs.progress("x");
        options.progress = progress.get();
        const PatrolImportReport report =
            importPatrolLines(target, lines, kToday, patrolFile, options);
        EXPECT_TRUE(report.cancelled);
        EXPECT_FALSE(report.changedDatabase());
        EXPECT_EQ(patrolImportSummary(report),
                  "The import of \"" + patrolFile +
                      "\" was cancelled: nothing was stored, the file can be imported again.");
    }
    // Not one line stored, not half of one; the replaced data is still there.
    EXPECT_EQ(test::loggerRows(target), before);
    EXPECT_EQ(test::readingRows(target), readingsBefore);

    // So the file can simply be imported again: every reading once.
    options.progress = nullptr;
    const PatrolImportReport again = importPatrolLines(target, lines, kToday, patrolFile, options);
    EXPECT_EQ(again.importedLines(), kLines - 2);
    const int kept = c.liftAndShift ? 0 : 1;
    EXPECT_EQ(test::rowCount(target, "Tarvolin"), kept + kLines - 2);
    EXPECT_EQ(test::rowCount(target, "Recepcion_Tplus"), kept + kLines - 2);
}

INSTANTIATE_TEST_SUITE_P(Imports, PatrolImportStopped,
                         ::testing::Values(StopCase{"FixedCancelled", false, false},
                                           StopCase{"FixedFailed", false, true},
                                           StopCase{"LiftAndShiftCancelled", true, false},
                                           StopCase{"LiftAndShiftFailed", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatrolTransaction, LiftAndShiftCancelledFromTheMenuKeepsItsDataAndSaysSo) {
    dialogs.confirmAnswers = {true};
    dialogs.fileAnswers = {patrolFile};
    dialogs.cancelAtStep = 3000;
    EXPECT_FALSE(importFromFileLiftAndShift(dialogs, *lift));
    EXPECT_EQ(test::rowCount(*lift, "Tarvolin"), 1);
    EXPECT_EQ(test::rowCount(*lift, "Recepcion_Tplus"), 1);
    ASSERT_EQ(dialogs.notices.size(), 1);
    EXPECT_TRUE(dialogs.notices.first().contains("cancelled: nothing was stored"))
        << dialogs.notices.first().toStdString();
    // The replacement was backed up first, whatever came of it.
    ASSERT_EQ(databaseBackups(*lift).size(), 1);
    auto copy = db::Connection::open(databaseBackups(*lift).constFirst());
    EXPECT_EQ(test::rowCount(*copy, "Tarvolin"), 1);
}
