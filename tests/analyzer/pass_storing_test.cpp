// The pass on a connection of the test's own: every message file counts
// once (a file found again after its rows were stored, because the analyzer
// ended before deleting it or cannot delete it, is not stored again), and a
// database that cannot take a file keeps it and every file after it.
#include "analysis_step.h"
#include "analyzer_fixture.h"
#include "analyzer_pass.h"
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

class AnalyzerPassStoring : public tplus::test::AnalyzerOnBothEngines {
protected:
    PassSummary pass(std::function<bool(const QString&)> remover,
                     AnalyzerSettings settings = AnalyzerSettings{}) {
        AnalysisStep step(*db);
        AnalyzerPass analyzer(*db, step, std::move(settings));
        if (remover)
            analyzer.setFileRemover(std::move(remover));
        return analyzer.run();
    }
    QStringList stored() { return tplus::test::readingsPerSerial(*db); }
};

} // namespace

TEST_P(AnalyzerPassStoring, AFileFoundAgainIsNeverStoredTwice) {
    test::ExpectedProblems reported(QRegularExpression("cannot be deleted"));
    const auto keep = [](const QString&) { return true; }; // ended before the deletion
    const auto refuse = [](const QString&) { return false; };
    struct Case {
        const char* name;
        std::function<bool(const QString&)> firstRemover;
        std::function<bool(const QString&)> laterRemover; // empty: the real deletion
        bool fileStays;
        int cannotDeleteLines; // over the three passes
    };
    const Case cases[] = {
        {"ended between storing and deleting", keep, {}, false, 0},
        {"a file that cannot be deleted", refuse, refuse, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db->exec("DELETE FROM Recepcion_Tplus"));
        ASSERT_TRUE(db->exec("DELETE FROM Tarvolin"));
        ASSERT_TRUE(db->exec("DELETE FROM processed_files"));
        dir.writeLines("1.vesk",
                       {headerLine("34600"), reportText("0012", "01", {recordFor("00", "0001")})});
        dir.writeLines("2.vesk",
                       {headerLine("34600"), reportText("0012", "01", {recordFor("00", "0002")})});
        int cannotDelete = 0;
        const PassSummary first = pass(c.firstRemover);
        cannotDelete += first.problems.filter("cannot be deleted").size();
        EXPECT_EQ(first.alreadyStored, QStringList{});
        EXPECT_EQ(stored(), QStringList({"1x1", "2x1"}));
        for (int later = 0; later < 2; ++later) {
            const PassSummary again = pass(c.laterRemover);
            cannotDelete += again.problems.filter("cannot be deleted").size();
            EXPECT_EQ(again.alreadyStored, later == 0 || c.fileStays
                                               ? QStringList({"1.vesk", "2.vesk"})
                                               : QStringList{});
            EXPECT_EQ(stored(), QStringList({"1x1", "2x1"}));
        }
        EXPECT_EQ(QFile::exists(dir.file("1.vesk")), c.fileStays);
        EXPECT_EQ(cannotDelete, 2 * c.cannotDeleteLines);
        EXPECT_EQ(reported.texts().size(), 2 * c.cannotDeleteLines);
        QFile::remove(dir.file("1.vesk"));
        QFile::remove(dir.file("2.vesk"));
    }
}

TEST_P(AnalyzerPassStoring, TheSameNameWithOtherContentIsANewFile) {
    dir.writeLines("1.vesk",
                   {headerLine("34600"), reportText("0012", "01", {recordFor("00", "0001")})});
    pass([](const QString&) { return true; });
    dir.writeLines("1.vesk",
                   {headerLine("34601"), reportText("0012", "01", {recordFor("00", "0001")})});
    const PassSummary second = pass({});
    EXPECT_TRUE(second.alreadyStored.isEmpty());
    EXPECT_EQ(stored(), QStringList{"1x2"});
}

// A gateway stopped between writing a message file and noting the SMS as
// sorted lists it again as read and writes it into a file of another name.
TEST_P(AnalyzerPassStoring, TheSameSmsAgainUnderAnotherNameIsOnlyDeleted) {
    const QString report = reportText("0012", "01", {recordFor("00", "0001")});
    dir.writeLines("1.vesk", {headerLine("34600"), report});
    pass({});
    QString again = headerLine("34600");
    again.replace("REC UNREAD", "REC READ");
    dir.writeLines("2.vesk", {again, report});
    const PassSummary second = pass({});
    EXPECT_EQ(second.alreadyStored, QStringList{"2.vesk"});
    EXPECT_EQ(stored(), QStringList{"1x1"});
    EXPECT_FALSE(QFile::exists(dir.file("2.vesk")));
    // Another SMS with the same text is another reading.
    dir.writeLines("3.vesk", {headerLine("34601"), report});
    EXPECT_TRUE(pass({}).alreadyStored.isEmpty());
    EXPECT_EQ(stored(), QStringList{"1x2"});
}

TEST_P(AnalyzerPassStoring, ADatabaseWithoutTheLedgerStillStoresAndSaysHowToAddIt) {
    test::ExpectedProblems reported;
    ASSERT_TRUE(db->exec("DROP TABLE processed_files"));
    dir.writeLines("1.vesk",
                   {headerLine("34600"), reportText("0012", "01", {recordFor("00", "0001")})});
    const PassSummary summary = pass({});
    ASSERT_EQ(summary.problems.size(), 1);
    EXPECT_TRUE(summary.problems[0].contains("tplus-db upgrade"))
        << summary.problems[0].toStdString();
    EXPECT_EQ(reported.texts(), summary.problems);
    EXPECT_EQ(stored(), QStringList{"1x1"});
    EXPECT_FALSE(QFile::exists(dir.file("1.vesk")));
}

TEST_P(AnalyzerPassStoring, ADatabaseThatCannotTakeAFileKeepsItAndStopsThePass) {
    test::ExpectedProblems reported;
    AnalyzerSettings csv;
    csv.exportMode = "1";
    struct Case {
        const char* name;
        db::Refusal refusal;
        QStringList left;     // message files still in the folder
        QStringList rejected; // in rejected/
        bool stopped;
    };
    const Case cases[] = {
        {"the disk is full", db::Refusal::Unavailable, {"1.vesk", "2.vesk"}, {}, true},
        {"the data is refused", db::Refusal::Data, {}, {"1.vesk"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db = dir.open(); // a fresh connection: no fault of the case before
        QDir(dir.file("rejected")).removeRecursively();
        dir.writeLines("1.vesk",
                       {headerLine("34600"), reportText("0012", "01", {recordFor("00", "0001")})});
        dir.writeLines("2.vesk",
                       {headerLine("34600"), reportText("0012", "01", {recordFor("00", "0002")})});
        // The first reading's statement fails after its logger went in.
        test::failStatements(*db, "BEFORE INSERT ON Recepcion_Tplus", c.refusal, "NEW.nserie = 1");
        pauses.clear();
        const PassSummary summary = pass({}, csv);
        EXPECT_EQ(QDir(dir.path()).entryList({"*.vesk"}, QDir::Files), c.left);
        EXPECT_EQ(QDir(dir.file("rejected")).entryList(QDir::Files), c.rejected);
        EXPECT_EQ(!summary.stoppedBy.isEmpty(), c.stopped) << summary.stoppedBy.toStdString();
        // Nothing of file 1, not even its new logger; file 2 only when the pass went on.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Tarvolin WHERE nserie = 1"), 0);
        EXPECT_EQ(stored(), c.stopped ? QStringList{} : QStringList{"2x1"});
        // A stopped pass neither pauses for the next file nor exports.
        const std::vector<int> expectedPauses =
            c.stopped ? std::vector<int>{} : std::vector<int>{3000, 3000, 1000};
        EXPECT_EQ(pauses, expectedPauses);
        ASSERT_TRUE(db->exec("DELETE FROM Recepcion_Tplus"));
        ASSERT_TRUE(db->exec("DELETE FROM Tarvolin"));
        ASSERT_TRUE(db->exec("DELETE FROM processed_files"));
        for (const QString& name : c.left)
            QFile::remove(dir.file(name));
    }
    EXPECT_EQ(reported.texts().size(), 1); // the rejection; the stop is the program's to report
}

TPLUS_ON_BOTH_ENGINES(AnalyzerPassStoring);
