// A patrol import while another program holds the database's write lock
// longer than the connection waits: the file goes in whole or not at all,
// and imported again once the lock has gone it gives what a clean import
// gives, once.
#include "connection.h"
#include "fault_counts.h"
#include "patrol_import.h"
#include "program_dir_fixture.h"

#include <QDate>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <exception>

namespace tplus::test {
namespace {

struct Rows {
    int loggers = 0;
    int readings = 0;
    bool operator==(const Rows&) const = default;
};

Rows rowsOf(db::Connection& t) {
    return {t.scalar("SELECT COUNT(*) FROM Tarvolin").toInt(),
            t.scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt()};
}

const QString kPatrolFile = QStringLiteral(TPLUS_SOURCE_DIR "/examples/site/patrol.csv");

TEST(DesktopImportFaults, AnImportAgainstAHeldDatabaseGoesInWholeOrNotAtAll) {
    Rows clean;
    {
        ProgramDir reference;
        auto t = reference.open();
        desktop::importPatrolFile(*t, kPatrolFile, QDate(2009, 11, 26));
        clean = rowsOf(*t);
    }
    ASSERT_GT(clean.readings, 0);

    ProgramDir dir;
    auto t = dir.open();
    QProcess writer;
    ASSERT_TRUE(holdDatabaseLock(writer, dir.file("t+.mdb"), 14))
        << writer.readAllStandardError().toStdString();

    bool refused = false;
    try {
        desktop::importPatrolFile(*t, kPatrolFile, QDate(2009, 11, 26));
    } catch (const std::exception& error) {
        // Refused at the start or in the middle: the operator is told why.
        refused = true;
        EXPECT_TRUE(QString::fromLocal8Bit(error.what()).contains("locked")) << error.what();
    }
    ASSERT_TRUE(writer.waitForFinished(30000));
    const Rows held = rowsOf(*t);
    if (!refused) {
        EXPECT_EQ(held, clean) << "imported whole while the lock was held";
        return;
    }
    EXPECT_EQ(held, Rows{}) << held.loggers << " loggers, " << held.readings << " readings";
    desktop::importPatrolFile(*t, kPatrolFile, QDate(2009, 11, 26));
    const Rows again = rowsOf(*t);
    EXPECT_EQ(again, clean) << again.loggers << " loggers, " << again.readings << " readings";
}

} // namespace
} // namespace tplus::test
