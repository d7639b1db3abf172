#include "mock_clock.h"
#include "patrol_import_commands.h"
#include "patrol_rows.h"
#include "program_dir_fixture.h"
#include "scripted_dialogs.h"

#include "ansi_text_file.h"
#include "io_error.h"
#include "pause.h"
#include "program_start.h"

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::desktop;

namespace {

const QString kHeader1 = QStringLiteral(R"("Riduzuzaror Brenholt V5.2.0")");
const QString kExample = QStringLiteral(
    R"(04080073,"AA ____ ____","REF-1","41,386/2,175","","","25/11/2009","L",45,12,"")");

// Both databases with one logger, a reading, a repeater and the rows that
// emptying must keep; the window's part of each command is recorded.
class PatrolImportCommand : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        fixed = dir.open("t+");
        lift = dir.open("t+it");
        for (db::Connection* c : {fixed.get(), lift.get()})
            ASSERT_TRUE(test::storeOldData(*c));
        options.confirmed = [this] { events << "confirmed"; };
        options.refillList = [this] { events << "refill"; };
        options.launchBelquist = [this](const QString& alias) { events << "belquist " + alias; };
        patrolFile = dir.file("patrol.csv");
        writeAnsiLines(patrolFile, {kHeader1, kExample});
    }

    test::ProgramDir dir{GetParam()};
    test::MockClock clock{QDateTime(QDate(2009, 12, 1), QTime(10, 0))};
    std::unique_ptr<db::Connection> fixed;
    std::unique_ptr<db::Connection> lift;
    ScriptedDialogs dialogs;
    ImportCommandHooks options;
    QStringList events;
    QString patrolFile;
};

} // namespace

TEST_P(PatrolImportCommand, FixedAddsToTheDataThere) {
    dialogs.confirmAnswers = {true};
    dialogs.fileAnswers = {patrolFile};
    EXPECT_TRUE(importFromFileFixed(dialogs, *fixed, options));
    EXPECT_EQ(dialogs.asked,
              QStringList{"WARNING: it will add the data to the current DataBase, Continue?"});
    EXPECT_EQ(dialogs.fileFilters, QStringList{"ficheros csv|*.csv"});
    EXPECT_EQ(events, QStringList({"confirmed", "refill", "belquist t+"}));
    EXPECT_EQ(test::rowCount(*fixed, "Tarvolin"), 2);
    EXPECT_EQ(test::rowCount(*fixed, "Recepcion_Tplus"), 2);
    EXPECT_EQ(test::rowCount(*lift, "Tarvolin"), 1);
    // A clean import is summed up too.
    EXPECT_EQ(dialogs.notices, QStringList{"1 line: 1 imported, 0 refused"});
}

TEST_P(PatrolImportCommand, FixedAnsweredNoOrCancelledImportsNothing) {
    dialogs.confirmAnswers = {false, true};
    dialogs.fileAnswers = {QString()};
    EXPECT_FALSE(importFromFileFixed(dialogs, *fixed, options));
    EXPECT_EQ(events, QStringList({"refill", "belquist t+"}));
    EXPECT_TRUE(dialogs.fileFilters.isEmpty());
    events.clear();
    EXPECT_FALSE(importFromFileFixed(dialogs, *fixed, options));
    EXPECT_EQ(events, QStringList({"confirmed", "refill", "belquist t+"}));
    EXPECT_EQ(test::rowCount(*fixed, "Tarvolin"), 1);
}

TEST_P(PatrolImportCommand, LiftAndShiftReplacesItsData) {
    dialogs.confirmAnswers = {true};
    dialogs.fileAnswers = {patrolFile};
    EXPECT_TRUE(importFromFileLiftAndShift(dialogs, *lift, options));
    EXPECT_EQ(dialogs.asked,
              QStringList{"WARNING:It will overwrite the current DataBase. Continue?"});
    EXPECT_EQ(dialogs.fileFilters, QStringList{"ficheros csv|*.csv"});
    EXPECT_EQ(events, QStringList({"confirmed", "refill", "belquist t+it"}));
    EXPECT_EQ(test::loggerRows(*lift),
              QStringList{"4080073|2.175|41.386|REF-1|127|1|45|12|25/11/2009"});
    EXPECT_EQ(test::readingRows(*lift), QStringList{"01/12/2009|4080073|REF-1|1|45|12|25/11/2009"});
    EXPECT_EQ(test::rowCount(*lift, "Repetidor"), 0);
    EXPECT_EQ(test::rowCount(*lift, "Almacen"), 1);
    EXPECT_EQ(test::rowCount(*lift, "ftp"), 1);
    // The fixed database is another file and stays as it was.
    EXPECT_EQ(test::rowCount(*fixed, "Tarvolin"), 1);
    EXPECT_EQ(test::rowCount(*fixed, "Repetidor"), 1);
}

TEST_P(PatrolImportCommand, LiftAndShiftAnsweredNoKeepsItsData) {
    dialogs.confirmAnswers = {false};
    EXPECT_FALSE(importFromFileLiftAndShift(dialogs, *lift, options));
    EXPECT_TRUE(dialogs.fileFilters.isEmpty());
    EXPECT_EQ(events, QStringList({"refill", "belquist t+it"}));
    EXPECT_EQ(test::rowCount(*lift, "Tarvolin"), 1);
    EXPECT_EQ(test::rowCount(*lift, "Repetidor"), 1);
}

TEST_P(PatrolImportCommand, LiftAndShiftCancelledAtTheFileDialogKeepsItsData) {
    dialogs.confirmAnswers = {true};
    dialogs.fileAnswers = {QString()};
    EXPECT_FALSE(importFromFileLiftAndShift(dialogs, *lift, options));
    EXPECT_EQ(events, QStringList({"confirmed", "refill", "belquist t+it"}));
    EXPECT_EQ(test::rowCount(*lift, "Tarvolin"), 1);
    EXPECT_EQ(test::rowCount(*lift, "Recepcion_Tplus"), 1);
    EXPECT_EQ(test::rowCount(*lift, "Repetidor"), 1);
}

TEST_P(PatrolImportCommand, LiftAndShiftWithAnUnreadableFileKeepsItsData) {
    dialogs.confirmAnswers = {true};
    const QString missing = dir.file("gone.csv");
    dialogs.fileAnswers = {missing};
    try {
        importFromFileLiftAndShift(dialogs, *lift, options);
        FAIL() << "no error";
    } catch (const IoError& error) {
        EXPECT_TRUE(error.text().contains(missing)) << error.text().toStdString();
    }
    EXPECT_EQ(events, QStringList({"confirmed", "refill"}));
    EXPECT_EQ(test::rowCount(*lift, "Tarvolin"), 1);
    EXPECT_EQ(test::rowCount(*lift, "Repetidor"), 1);
}

TEST_P(PatrolImportCommand, RefusedLinesAreToldInOneNotice) {
    fixed->setQuietRefusals(true);
    writeAnsiLines(patrolFile,
                   {kHeader1, kExample,
                    R"(05000001,"AA ____ ____","REF-2","1/2","","","25/11/2009","X",45,12,"")"});
    dialogs.confirmAnswers = {true};
    dialogs.fileAnswers = {patrolFile};
    EXPECT_TRUE(importFromFileFixed(dialogs, *fixed, options));
    ASSERT_EQ(dialogs.notices.size(), 1);
    const QString notice = dialogs.notices.first();
    EXPECT_TRUE(notice.contains(patrolFile)) << notice.toStdString();
    EXPECT_TRUE(notice.contains("line 3: ")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("'X'")) << notice.toStdString();
    EXPECT_FALSE(notice.contains("line 2: ")) << notice.toStdString();
}

TEST(PatrolImportBelquist, DefaultLaunchStartsBelquistAndPauses) {
    test::ProgramDir dir;
    auto lift = dir.open("t+it");
    QStringList started;
    QList<int> pauses;
    setProgramStarter([&](const ProgramStartRequest& r) {
        started << r.name + " " + r.arguments.join(' ');
        return true;
    });
    setPauseFunction([&](int ms) { pauses << ms; });
    ScriptedDialogs dialogs;
    dialogs.confirmAnswers = {false};
    importFromFileLiftAndShift(dialogs, *lift);
    setProgramStarter({});
    setPauseFunction({});
    EXPECT_EQ(started, QStringList{"belquist.exe t+it"});
    EXPECT_EQ(pauses, QList<int>{500});
}

TPLUS_ON_BOTH_ENGINES(PatrolImportCommand);
