// A backlog taken in groups (the pauses scaled out): the files of a group
// are committed in one transaction and deleted only after it, a refused file
// rolls back alone, and a group the database cannot take is taken again one
// file at a time, so every report is stored once.
#include "analysis_step.h"
#include "analyzer_fixture.h"
#include "analyzer_pass.h"
#include "analyzer_settings.h"
#include "expected_problems.h"
#include "statement_faults.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::analyzer;
using tplus::test::headerLine;
using tplus::test::recordFor;
using tplus::test::reportText;

namespace {

class GroupedPass : public tplus::test::AnalyzerOnBothEngines {
protected:
    void SetUp() override {
        AnalyzerOnBothEngines::SetUp();
        qputenv(kPauseScaleVariable, "0");
        watcher = dir.open();
    }
    void TearDown() override {
        qunsetenv(kPauseScaleVariable);
        watcher.reset();
        AnalyzerOnBothEngines::TearDown();
    }

    // Files 1.vesk ... n.vesk, one report of logger serial i each.
    void writeFiles(int n) {
        for (int i = 1; i <= n; ++i)
            dir.writeLines(QStringLiteral("%1.vesk").arg(i, 2, 10, QLatin1Char('0')),
                           {headerLine("34600"),
                            reportText("0012", "01",
                                       {recordFor("00", QStringLiteral("%1").arg(
                                                            i, 4, 16, QLatin1Char('0')))})});
    }
    PassSummary pass(int groupFiles, int groupMilliseconds = kMaxGroupMilliseconds) {
        AnalyzerSettings settings;
        settings.groupFiles = groupFiles;
        settings.groupMilliseconds = groupMilliseconds;
        AnalysisStep step(*db);
        AnalyzerPass analyzer(*db, step, settings);
        // Seen from another connection, a deleted file's rows are committed.
        analyzer.setFileRemover([this](const QString& path) {
            const QString name = QFileInfo(path).fileName();
            deletedBeforeCommit +=
                watcher->scalar("SELECT COUNT(*) FROM processed_files WHERE name = ?", {name})
                            .toInt() == 1
                    ? 0
                    : 1;
            return QFile::remove(path);
        });
        db->setStatementObserver([this](const QString& sql, const QVariantList&) {
            if (sql == QLatin1String("COMMIT"))
                ++commits;
        });
        PassSummary summary = analyzer.run();
        db->setStatementObserver({});
        return summary;
    }
    QStringList stored() { return tplus::test::readingsPerSerial(*watcher); }
    QStringList left() const { return QDir(dir.path()).entryList({"*.vesk"}, QDir::Files); }
    QStringList rejected() const { return QDir(dir.file("rejected")).entryList(QDir::Files); }

    std::unique_ptr<db::Connection> watcher;
    int commits = 0;
    int deletedBeforeCommit = 0;
};

} // namespace

TEST_P(GroupedPass, AGroupClosesAfterItsFilesAndItsFilesGoAfterItsCommit) {
    struct Case {
        const char* name;
        int groupFiles;
        int groupMilliseconds;
        int files;
        int commits;
    };
    const Case cases[] = {
        {"groups of three", 3, kMaxGroupMilliseconds, 7, 3},
        {"one group for the whole backlog", 100, kMaxGroupMilliseconds, 5, 1},
        {"one file a group", 1, kMaxGroupMilliseconds, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        commits = 0;
        deletedBeforeCommit = 0;
        ASSERT_TRUE(db->exec("DELETE FROM Recepcion_Tplus"));
        ASSERT_TRUE(db->exec("DELETE FROM Tarvolin"));
        ASSERT_TRUE(db->exec("DELETE FROM processed_files"));
        writeFiles(c.files);
        const PassSummary summary = pass(c.groupFiles, c.groupMilliseconds);
        EXPECT_EQ(summary.readingsStored, c.files);
        EXPECT_EQ(stored().size(), c.files);
        EXPECT_EQ(left(), QStringList{});
        EXPECT_EQ(commits, c.commits);
        EXPECT_EQ(deletedBeforeCommit, 0);
    }
}

TEST_P(GroupedPass, AGroupWhoseTimeHasPassedClosesAtTheNextFile) {
    writeFiles(3);
    // Each pause outlasts a group's 1 ms: a group takes two files at the most
    // (the one it opened with, and the one after the pause).
    setPauseFunction([](int) { realPause(5); });
    pass(100, 1);
    EXPECT_GE(commits, 2);
    EXPECT_EQ(stored().size(), 3);
    EXPECT_EQ(deletedBeforeCommit, 0);
}

TEST_P(GroupedPass, ARefusedFileRollsBackAloneAndTheRestIsStored) {
    struct Case {
        const char* name;
        bool refusedByTheDatabase; // else its repeater serial is no number
    };
    for (const Case& c : {Case{"the database refuses its reading", true},
                          Case{"its repeater serial is no number", false}}) {
        SCOPED_TRACE(c.name);
        db = dir.open(); // no fault of the case before
        commits = 0;
        ASSERT_TRUE(db->exec("DELETE FROM Recepcion_Tplus"));
        ASSERT_TRUE(db->exec("DELETE FROM Tarvolin"));
        ASSERT_TRUE(db->exec("DELETE FROM processed_files"));
        QDir(dir.file("rejected")).removeRecursively();
        test::ExpectedProblems reported;
        writeFiles(3);
        if (c.refusedByTheDatabase)
            test::failStatements(*db, "BEFORE INSERT ON Recepcion_Tplus", db::Refusal::Data,
                                 "NEW.nserie = 2");
        else
            dir.writeLines("02.vesk", {headerLine("34600"),
                                       reportText("00ZZ", "01", {recordFor("00", "0002")})});
        const PassSummary summary = pass(100);
        EXPECT_EQ(stored(), QStringList({"1x1", "3x1"}));
        EXPECT_EQ(rejected(), QStringList{"02.vesk"});
        EXPECT_EQ(left(), QStringList{});
        // On a server a failed file ends the group: its files are taken again
        // one by one, the failed one rejected there.
        EXPECT_EQ(commits, GetParam() == test::Engine::Sqlite ? 1 : 2);
        // Not even the logger of the refused reading stays.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Tarvolin WHERE nserie = 2"), 0);
        EXPECT_EQ(summary.rejected, QStringList{"02.vesk"});
        EXPECT_EQ(reported.texts().size(), 1);
    }
}

TEST_P(GroupedPass, AGroupTheDatabaseCannotTakeIsTakenAgainFileByFile) {
    test::ExpectedProblems reported;
    writeFiles(3);
    // The second file meets a full disk: the group goes back whole, the
    // first file is stored alone and the pass stops at the second.
    test::failStatements(*db, "BEFORE INSERT ON Recepcion_Tplus", db::Refusal::Unavailable,
                         "NEW.nserie = 2");
    const PassSummary summary = pass(100);
    EXPECT_EQ(stored(), QStringList{"1x1"});
    EXPECT_EQ(left(), QStringList({"02.vesk", "03.vesk"}));
    EXPECT_EQ(rejected(), QStringList{});
    EXPECT_FALSE(summary.stoppedBy.isEmpty());
    EXPECT_EQ(summary.analysed, QStringList{"01.vesk"});
    EXPECT_EQ(deletedBeforeCommit, 0);
}

TEST_P(GroupedPass, AFileStoredByAnEarlierPassIsDeletedAndNotStoredAgain) {
    writeFiles(2);
    pass(100);
    writeFiles(3); // the first two again, and a new one
    const PassSummary again = pass(100);
    EXPECT_EQ(again.alreadyStored, QStringList({"01.vesk", "02.vesk"}));
    EXPECT_EQ(stored(), QStringList({"1x1", "2x1", "3x1"}));
    EXPECT_EQ(left(), QStringList{});
}

TPLUS_ON_BOTH_ENGINES(GroupedPass);

TEST(GroupSettings, LinesFiveAndSixOfTheSettingsFileSizeTheGroups) {
    struct Case {
        const char* name;
        QStringList lines;
        int files;
        int milliseconds;
        bool problem;
    };
    const Case cases[] = {
        {"four lines: the defaults",
         {"", "0", "", ""},
         kDefaultGroupFiles,
         kDefaultGroupMilliseconds,
         false},
        {"both given", {"", "0", "", "", "20", "40"}, 20, 40, false},
        {"not a number",
         {"", "0", "", "", "many", ""},
         kDefaultGroupFiles,
         kDefaultGroupMilliseconds,
         true},
        {"zero files", {"", "0", "", "", "0", "40"}, kDefaultGroupFiles, 40, true},
        {"beyond the bound",
         {"", "0", "", "", "20", "99999999999"},
         20,
         kDefaultGroupMilliseconds,
         true},
    };
    test::ProgramDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.writeLines("vesk.ini", c.lines);
        const AnalyzerSettings settings = readAnalyzerSettings(dir.file("vesk.ini"));
        EXPECT_EQ(settings.groupFiles, c.files);
        EXPECT_EQ(settings.groupMilliseconds, c.milliseconds);
        EXPECT_EQ(settings.problems.size(), c.problem ? 1 : 0)
            << settings.problems.join('\n').toStdString();
    }
}
