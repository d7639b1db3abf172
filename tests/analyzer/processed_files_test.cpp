// Every message file counts once: a file found again after its rows were
// stored (the analyzer ended before deleting it, or cannot delete it) is not
// stored again.
#include "analysis_step.h"
#include "analyzer_fixture.h"
#include "analyzer_pass.h"
#include "expected_problems.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::analyzer;
using tplus::test::headerLine;
using tplus::test::recordFor;
using tplus::test::reportText;

namespace {

class AnalyzerLedger : public tplus::test::AnalyzerFixture {
protected:
    PassSummary pass(std::function<bool(const QString&)> remover) {
        AnalysisStep step(*db);
        AnalyzerPass analyzer(*db, step, AnalyzerSettings{});
        if (remover)
            analyzer.setFileRemover(std::move(remover));
        return analyzer.run();
    }
    QStringList stored() {
        QStringList out;
        for (db::Query q = db->query("SELECT nserie, COUNT(*) FROM Recepcion_Tplus GROUP BY "
                                     "nserie ORDER BY nserie");
             !q.eof(); q.next())
            out << q.asText(0) + "x" + q.asText(1);
        return out;
    }
};

} // namespace

TEST_F(AnalyzerLedger, AFileFoundAgainIsNeverStoredTwice) {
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

TEST_F(AnalyzerLedger, TheSameNameWithOtherContentIsANewFile) {
    dir.writeLines("1.vesk",
                   {headerLine("34600"), reportText("0012", "01", {recordFor("00", "0001")})});
    pass([](const QString&) { return true; });
    dir.writeLines("1.vesk",
                   {headerLine("34601"), reportText("0012", "01", {recordFor("00", "0001")})});
    const PassSummary second = pass({});
    EXPECT_TRUE(second.alreadyStored.isEmpty());
    EXPECT_EQ(stored(), QStringList{"1x2"});
}

TEST_F(AnalyzerLedger, ADatabaseWithoutTheLedgerStillStoresAndSaysHowToAddIt) {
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
