// The whole-file import and the copy before a change, on SQLite and on a
// PostgreSQL server, whose transaction a refused statement would otherwise
// abort whole.
#include "both_engines.h"
#include "database_backups.h"
#include "database_session.h"
#include "main_controller.h"
#include "patrol_file.h"
#include "patrol_import.h"
#include "patrol_rows.h"
#include "scripted_dialogs.h"

#include "pause.h"
#include "program_start.h"

#include <QDir>

using namespace tplus;
using namespace tplus::desktop;

namespace {

constexpr int kLines = 500;
const QDate kToday(2009, 12, 1);

class PatrolEngines : public test::BothEngines {
protected:
    bool postgres() const { return onPostgres(); }
    // The data lines of a patrol file; line 101 (0-based 100) has a longitude
    // longer than the column's 20 characters.
    QStringList file() const {
        QStringList lines = test::patrolFileLines(kLines);
        lines[101].replace(QStringLiteral("41,386/2,175"),
                           QStringLiteral("41,386/2,17500000000000000000001"));
        return lines;
    }
};

} // namespace

TEST_P(PatrolEngines, ARefusedStatementSkipsItsLineAndTheFileGoesInWhole) {
    c->setQuietRefusals(true);
    const PatrolImportReport report = importPatrolLines(*c, file(), kToday, "patrol.csv");
    EXPECT_FALSE(report.cancelled);
    EXPECT_EQ(report.dataLines, kLines);
    // The server keeps to the column's width; SQLite takes the long text.
    EXPECT_EQ(report.refusedLines, postgres() ? 1 : 0) << report.refusals.join('\n').toStdString();
    EXPECT_EQ(test::rowCount(*c, "Tarvolin"), postgres() ? kLines - 1 : kLines);
    EXPECT_EQ(test::rowCount(*c, "Recepcion_Tplus"), kLines);
}

TEST_P(PatrolEngines, ACancelledImportStoresNothing) {
    ScriptedDialogs dialogs;
    dialogs.cancelAtStep = kLines / 2;
    const std::unique_ptr<ProgressDisplay> progress = dialogs.progress("x");
    PatrolImportOptions options;
    options.progress = progress.get();
    c->setQuietRefusals(true);
    const PatrolImportReport report = importPatrolLines(*c, file(), kToday, "patrol.csv", options);
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(test::rowCount(*c, "Tarvolin"), 0);
    EXPECT_EQ(test::rowCount(*c, "Recepcion_Tplus"), 0);
}

TEST_P(PatrolEngines, EmptyingCopiesAFileDatabaseAndTellsToUseTheServersBackup) {
    ASSERT_TRUE(c->exec("INSERT INTO Tarvolin (nserie, referencia_gis) VALUES (1, 'F1')"));
    setProgramStarter([](const ProgramStartRequest&) { return true; });
    setPauseFunction([](int) {});
    {
        ScriptedDialogs dialogs;
        DatabaseSession session;
        MainController controller(session, dialogs, {});
        controller.startUp();
        dialogs.confirmAnswers = {true};
        controller.newEmptyDatabase();
        EXPECT_EQ(test::rowCount(session.fixed(), "Tarvolin"), 0);
        if (postgres()) {
            EXPECT_EQ(dialogs.notices, QStringList{serverBackupAdvice(session.fixed())});
            EXPECT_TRUE(dialogs.notices.constFirst().contains("server's own backup"));
            EXPECT_FALSE(dialogs.notices.constFirst().contains("password"));
            EXPECT_FALSE(QDir(dir->file(kBackupFolder)).exists());
        } else {
            EXPECT_TRUE(dialogs.notices.isEmpty());
            EXPECT_EQ(databaseBackups(session.fixed()).size(), 1);
        }
    }
    setProgramStarter({});
    setPauseFunction({});
}

TPLUS_ON_BOTH_ENGINES(PatrolEngines);
