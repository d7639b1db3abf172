// tplus-db backup: the consistent copy that a plain file copy is not while
// another program holds the database open.
#include "connection.h"
#include "program_dir_fixture.h"
#include "tplus_db_tool.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using tplus::test::ToolRun;
using tplus::test::tplusDb;

int readings(const QString& file) {
    auto c = tplus::db::Connection::open(file);
    return c->scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt();
}

TEST(DatabaseBackupCommand, HoldsTheRowsAPlainCopyMisses) {
    tplus::test::ProgramDir dir;
    // The analyzer or the desktop manager holding the database open: its
    // last rows are still in t+.mdb-wal.
    auto writer = dir.open("t+");
    ASSERT_TRUE(writer->exec("INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, "
                             "dispersion, estado, fecha, telefono) VALUES "
                             "(40142, 1234, '1234', 10, 2, 0, 40142, '')"));
    ASSERT_TRUE(QFile::exists(dir.file("t+.mdb-wal")));
    ASSERT_TRUE(QFile::copy(dir.file("t+.mdb"), dir.file("plain.mdb")));

    const ToolRun run = tplusDb({"backup", "t+", dir.file("copy.mdb")});
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("copied to " + dir.file("copy.mdb"))) << run.out.toStdString();
    EXPECT_EQ(readings(dir.file("copy.mdb")), 1);
    EXPECT_EQ(readings(dir.file("plain.mdb")), 0) << "the plain copy lacks the row";
    EXPECT_EQ(tplusDb({"check", dir.file("copy.mdb")}).status, 0);
    // It holds the FTP password: other users may not read it, whatever the umask.
    EXPECT_FALSE(QFile::permissions(dir.file("copy.mdb")) & QFileDevice::ReadOther);
}

TEST(DatabaseBackupCommand, RefusesWhatIsNoCopyOfALoggerDatabase) {
    tplus::test::ProgramDir dir;
    struct Case {
        const char* name;
        QStringList args;
        const char* says;
    };
    const Case cases[] = {
        {"missing source", {"backup", dir.file("none.mdb"), dir.file("c.mdb")}, "Nothing copied"},
        {"onto itself", {"backup", "t+", dir.file("t+.mdb")}, "is the database itself"},
        {"no target", {"backup", "t+"}, "usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = tplusDb(c.args);
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(run.out.contains(QLatin1String(c.says))) << run.out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.file("none.mdb"))) << "no empty database made";
    EXPECT_FALSE(QFile::exists(dir.file("c.mdb")));
    EXPECT_EQ(tplusDb({"check", dir.file("t+.mdb")}).status, 0);
}

} // namespace
