// The PostgreSQL server going away during a pass and coming back: the pass
// stops and keeps the files it has not stored, the next pass on the same
// connection stores them, and every reading is stored exactly once.
#include "analysis_step.h"
#include "analyzer_fixture.h"
#include "analyzer_pass.h"
#include "expected_problems.h"
#include "postgres_server.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

using namespace tplus;
using namespace tplus::analyzer;
using tplus::test::headerLine;
using tplus::test::recordFor;
using tplus::test::reportText;

namespace {

constexpr int kFiles = 8;

QString hex4(int n) {
    return QStringLiteral("%1").arg(n, 4, 16, QLatin1Char('0')).toUpper();
}

// Files 1.vesk to 8.vesk, two readings each, of serials 2i and 2i+1.
void writeFiles(const test::ProgramDir& dir) {
    for (int i = 1; i <= kFiles; ++i)
        dir.writeLines(QStringLiteral("%1.vesk").arg(i),
                       {headerLine("34600"), reportText("0012", "02",
                                                        {recordFor("00", hex4(2 * i)),
                                                         recordFor("00", hex4(2 * i + 1))})});
}

QStringList leftFiles(const test::ProgramDir& dir) {
    QStringList names = QDir(dir.path()).entryList({"*.vesk"}, QDir::Files, QDir::Name);
    return names;
}

} // namespace

TEST(AnalyzerServerRestart, EveryReadingIsStoredOnceAcrossAStoppedServer) {
    test::PostgresServer server;
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    test::ProgramDir dir(server);
    auto db = db::Connection::open(QStringLiteral("t+"));
    setProgramStarter([](const ProgramStartRequest&) { return true; });

    struct Case {
        const char* name;
        // When the server stops: after the pause that follows file 3, or at
        // the second reading of file 5, inside its transaction.
        bool betweenFiles;
        QStringList keptFiles;
    };
    const Case cases[] = {
        {"between two files", true, {"4.vesk", "5.vesk", "6.vesk", "7.vesk", "8.vesk"}},
        {"inside a file's transaction", false, {"5.vesk", "6.vesk", "7.vesk", "8.vesk"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (const char* table : {"Recepcion_Tplus", "Tarvolin", "processed_files"})
            ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM ") + table));
        writeFiles(dir);
        int pauses = 0;
        int readingInserts = 0;
        bool stopped = false;
        const auto stop = [&] {
            if (stopped)
                return;
            stopped = true;
            const QString why = server.stop();
            ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        };
        setPauseFunction([&](int ms) {
            if (k.betweenFiles && ms == 3000 && ++pauses == 3)
                stop();
        });
        db->setStatementObserver([&](const QString& sql, const QVariantList&) {
            if (!k.betweenFiles && sql.contains("INSERT INTO Recepcion_Tplus") &&
                ++readingInserts == 10)
                stop();
        });
        {
            test::ExpectedProblems quiet; // the layer's own lines about the lost server
            AnalysisStep step(*db);
            AnalyzerPass pass(*db, step, AnalyzerSettings{});
            const PassSummary first = pass.run();
            EXPECT_FALSE(first.stoppedBy.isEmpty());
            EXPECT_TRUE(first.rejected.isEmpty()) << first.rejected.join(',').toStdString();
            EXPECT_TRUE(first.problems.isEmpty()) << first.problems.join('\n').toStdString();
        }
        db->setStatementObserver({});
        EXPECT_TRUE(stopped);
        EXPECT_EQ(leftFiles(dir), k.keptFiles);

        ASSERT_TRUE(server.start().isEmpty());
        AnalysisStep step(*db);
        AnalyzerPass pass(*db, step, AnalyzerSettings{});
        const PassSummary second = pass.run();
        EXPECT_TRUE(second.stoppedBy.isEmpty()) << second.stoppedBy.toStdString();
        EXPECT_TRUE(second.rejected.isEmpty());
        EXPECT_TRUE(second.alreadyStored.isEmpty());
        EXPECT_TRUE(leftFiles(dir).isEmpty());
        EXPECT_TRUE(QDir(dir.file("rejected")).entryList(QDir::Files).isEmpty());

        // Serials 2 to 17, each once, and each logger once.
        QStringList readings;
        for (db::Query q = db->query("SELECT nserie, COUNT(*) FROM Recepcion_Tplus GROUP BY nserie "
                                     "ORDER BY nserie");
             !q.eof(); q.next())
            readings << q.asText(0) + "x" + q.asText(1);
        QStringList expected;
        for (int serial = 2; serial <= 2 * kFiles + 1; ++serial)
            expected << QString::number(serial) + "x1";
        EXPECT_EQ(readings, expected);
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Tarvolin").toInt(), 2 * kFiles);
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM processed_files").toInt(), kFiles);
    }
    setPauseFunction({});
    setProgramStarter({});
}
