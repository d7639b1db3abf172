// A patrol import while another program holds the database's write lock
// longer than the connection waits, or on a database that cannot be written:
// the file goes in whole or not at all, and imported again once the database
// takes writes it gives what a clean import gives, once.
#include "connection.h"
#include "fault_counts.h"
#include "patrol_import.h"
#include "program_dir_fixture.h"
#include "unwritable_path.h"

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

// What a clean import of the example file stores.
Rows cleanImport() {
    ProgramDir reference;
    auto t = reference.open();
    desktop::importPatrolFile(*t, kPatrolFile, QDate(2009, 11, 26));
    return rowsOf(*t);
}

TEST(DesktopImportFaults, AnImportAgainstAHeldDatabaseGoesInWholeOrNotAtAll) {
    const Rows clean = cleanImport();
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

// The desktop opened on a database file it cannot write: the import is
// refused naming the file and the database, stores nothing, and run again on
// the same connection once the file is writable it stores the whole file.
TEST(DesktopImportFaults, AnImportIntoAReadOnlyDatabaseStoresNothingAndGoesInOnceWritable) {
    const Rows clean = cleanImport();
    ASSERT_GT(clean.readings, 0);

    ProgramDir dir;
    UnwritablePath readOnly(dir.file("t+.mdb"));
    ASSERT_TRUE(readOnly.made()) << readOnly.why().toStdString();
    auto t = dir.open();
    try {
        desktop::importPatrolFile(*t, kPatrolFile, QDate(2009, 11, 26));
        ADD_FAILURE() << "imported into a read-only database";
    } catch (const std::exception& error) {
        const QString text = QString::fromLocal8Bit(error.what());
        EXPECT_TRUE(text.contains(kPatrolFile) && text.contains(dir.file("t+.mdb")))
            << error.what();
    }
    readOnly.release();
    const Rows refused = rowsOf(*t);
    EXPECT_EQ(refused, Rows{}) << refused.loggers << " loggers, " << refused.readings
                               << " readings";
    desktop::importPatrolFile(*t, kPatrolFile, QDate(2009, 11, 26));
    const Rows again = rowsOf(*t);
    EXPECT_EQ(again, clean) << again.loggers << " loggers, " << again.readings << " readings";
}

} // namespace
} // namespace tplus::test
