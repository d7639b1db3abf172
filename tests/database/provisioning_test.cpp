#include "alias.h"
#include "connection.h"
#include "program_dir_fixture.h"
#include "schema.h"
#include "schema_upgrade.h"
#include "tplus_db_tool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace tplus;

namespace {

using test::ToolRun;
using test::tplusDb;

} // namespace

TEST(DatabaseAlias, DefaultsAndOverrides) {
    test::ProgramDir dir(false);
    EXPECT_EQ(db::resolveAlias("t+").databaseName, dir.file("t+.mdb"));
    EXPECT_EQ(db::resolveAlias("T+IT").databaseName, dir.file("t+it.mdb"));
    dir.writeLines("databases.ini", {"# sites", "t+ = other/fixed.db",
                                     "t+it=postgresql://op:secret@127.0.0.1:5433/lift"});
    EXPECT_EQ(db::resolveAlias("t+").databaseName, dir.file("other/fixed.db"));
    const db::ConnectionSpec pg = db::resolveAlias("t+it");
    EXPECT_EQ(pg.driver, QStringLiteral("QPSQL"));
    EXPECT_EQ(pg.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(pg.port, 5433);
    EXPECT_EQ(pg.databaseName, QStringLiteral("lift"));
    EXPECT_FALSE(pg.describe().contains(QStringLiteral("secret")));
}

// A mistake in databases.ini is refused, naming the file, the line, its text
// and what the line expects, and never leads anywhere: no database is made,
// no folder either.
TEST(DatabaseAlias, MistakesAreRefusedNamingTheLine) {
    struct Case {
        const char* line;
        const char* expectation;
    } cases[] = {
        {"t+=postgressql://op@127.0.0.1/fixed",
         "expected postgresql:// (or postgres://) for a server, or a file"},
        {"tplus=fixed.mdb", "expected the alias \"t+\" or \"t+it\" before \"=\""},
        {"t+ fixed.mdb", "expected alias=file or alias=postgresql://user@host/database"},
        {"t+=", "expected a file or a postgresql:// address after \"=\""},
        {"t+=new/nested/fixed.mdb", "expected a file in an existing folder: %1/new/nested does "
                                    "not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        test::ProgramDir dir(false);
        dir.writeLines("databases.ini", {"# the site", c.line});
        const QString problem = dir.file("databases.ini") + " line 2: \"" + c.line +
                                "\": " + QString::fromUtf8(c.expectation).replace("%1", dir.path());
        EXPECT_EQ(db::aliasFileProblems(), QStringList{problem});
        EXPECT_EQ(db::resolveAlias("t+").refusal, problem);
        EXPECT_EQ(db::resolveAlias("t+it").refusal, problem) << "the file is refused whole";
        const ToolRun run = tplusDb({"create"});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.contains(problem)) << run.out.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"databases.ini"});
    }
}

// A file name that leads nowhere is no refusal (tplus-db create makes it in
// a folder with no other logger database), but the check names it.
TEST(DatabaseAlias, CheckNamesADatabaseThatIsNotThere) {
    test::ProgramDir dir(false);
    dir.writeLines("databases.ini", {"t+=fixed.mbd"});
    EXPECT_TRUE(db::resolveAlias("t+").refusal.isEmpty());
    EXPECT_EQ(db::aliasFileProblems(),
              QStringList{dir.file("databases.ini") +
                          " line 1: \"t+=fixed.mbd\": no database is there (\"tplus-db create "
                          "t+\" makes one)"});
    ASSERT_EQ(tplusDb({"create", "t+"}).status, 0);
    EXPECT_EQ(db::aliasFileProblems(), QStringList{});
}

TEST(DatabaseProvisioning, CreateMakesBothThenChangesNothing) {
    test::ProgramDir dir(false);
    qputenv("TPLUS_HOME", dir.path().toLocal8Bit());
    ToolRun first = tplusDb({"create"});
    ASSERT_EQ(first.status, 0) << first.out.toStdString();
    for (const char* name : {"t+.mdb", "t+it.mdb"}) {
        ASSERT_TRUE(QFileInfo::exists(dir.file(name))) << name;
        EXPECT_TRUE(db::checkSchemaFile(dir.file(name)).ok) << name;
        // The group works in it; others may not read the FTP password it holds.
        const QFile::Permissions permissions = QFile::permissions(dir.file(name));
        EXPECT_TRUE(permissions & QFile::WriteGroup) << name;
        EXPECT_FALSE(permissions & (QFile::ReadOther | QFile::WriteOther)) << name;
    }
    {
        auto t = dir.open();
        ASSERT_TRUE(t->exec("INSERT INTO Tarvolin (nserie, referencia_gis) VALUES (1, 'kept')"));
        ASSERT_TRUE(t->exec("UPDATE ftp SET server = 'host'"));
    }
    ToolRun second = tplusDb({"create"});
    EXPECT_EQ(second.status, 0);
    EXPECT_TRUE(second.out.contains(QStringLiteral("left unchanged"))) << second.out.toStdString();
    auto t = dir.open();
    EXPECT_EQ(t->scalar("SELECT referencia_gis FROM Tarvolin").toString(), QStringLiteral("kept"));
    EXPECT_EQ(t->scalar("SELECT count(*) FROM ftp").toInt(), 1);
    EXPECT_EQ(t->scalar("SELECT server FROM ftp").toString(), QStringLiteral("host"));
}

// Each alias's line says whether a new empty database was made or one was
// found. A mistyped name in databases.ini, beside the site's own logger
// database, makes nothing (alias given or not) unless the operator says
// "--new" or names the file itself.
TEST(DatabaseProvisioning, CreateMakesNoNewDatabaseBesideAnotherUnlessTold) {
    test::ProgramDir dir(false);
    const auto line = [&](const char* alias, const char* file, const char* said) {
        return QStringLiteral("%1: %2 (%3)\n").arg(alias, said, dir.file(file));
    };
    const char* made = "created a new empty database";
    const char* found = "found an existing logger database, left unchanged";
    const ToolRun first = tplusDb({"create"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, line("t+", "t+.mdb", made) + line("t+it", "t+it.mdb", made));
    const ToolRun again = tplusDb({"create"});
    EXPECT_EQ(again.out, line("t+", "t+.mdb", found) + line("t+it", "t+it.mdb", found));

    dir.writeLines("databases.ini", {"t+=t+.mbd"});
    const QString refusal =
        QStringLiteral("t+: no database is there, and its folder holds the logger database %1: "
                       "is the name in databases.ini mistyped? Nothing made; \"tplus-db create "
                       "--new t+\" makes a new empty database all the same (%2)")
            .arg(dir.file("t+.mdb"), dir.file("t+.mbd"));
    for (const QStringList& arguments : {QStringList{"create"}, QStringList{"create", "t+"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ToolRun mistyped = tplusDb(arguments);
        EXPECT_EQ(mistyped.status, 1);
        EXPECT_TRUE(mistyped.out.contains(refusal)) << mistyped.out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.file("t+.mbd")));
    }
    const ToolRun told = tplusDb({"create", "--new", "t+"});
    EXPECT_EQ(told.status, 0) << told.out.toStdString();
    EXPECT_EQ(told.out, line("t+", "t+.mbd", made));
    EXPECT_TRUE(db::checkSchemaFile(dir.file("t+.mbd")).ok);
    // A file named as such is the operator's word.
    const ToolRun named = tplusDb({"create", dir.file("copy.mdb")});
    EXPECT_EQ(named.status, 0) << named.out.toStdString();
    EXPECT_TRUE(db::checkSchemaFile(dir.file("copy.mdb")).ok);
    // --new belongs to create only.
    EXPECT_EQ(tplusDb({"upgrade", "--new"}).status, 2);
}

TEST(DatabaseProvisioning, CheckRejectsTextAndForeignDatabases) {
    test::ProgramDir dir;
    dir.writeLines("notes.mdb", {"not a database"});
    {
        QSqlDatabase foreign = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        foreign.setDatabaseName(dir.file("foreign.mdb"));
        ASSERT_TRUE(foreign.open());
        QSqlQuery(foreign).exec("CREATE TABLE Tarvolin (n INTEGER)");
        foreign.close();
    }
    QSqlDatabase::removeDatabase("foreign");
    struct Case {
        const char* file;
        int status;
        const char* says;
    } cases[] = {{"t+.mdb", 0, "a logger database"},
                 {"notes.mdb", 1, "is not a database file"},
                 {"foreign.mdb", 1, "column Tarvolin.nserie is missing"},
                 {"missing.mdb", 1, "file not found"}};
    for (const Case& c : cases) {
        ToolRun r = tplusDb({"check", dir.file(QString::fromLatin1(c.file))});
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_TRUE(r.out.contains(QString::fromLatin1(c.says))) << r.out.toStdString();
    }
}

TEST(DatabaseProvisioning, UpgradeAddsTheLedgerAndIndexesAnOlderDatabaseLacks) {
    test::ProgramDir dir;
    {
        // A database made before the ledger and the indexes existed.
        auto t = dir.open();
        ASSERT_TRUE(t->exec("DROP TABLE processed_files"));
        ASSERT_TRUE(t->exec("DROP INDEX recepcion_nserie_fecha"));
        ASSERT_TRUE(t->exec("DROP TABLE leak_alerts"));
        ASSERT_TRUE(t->exec("DROP TABLE alert_digests"));
        // The reference indexes of before the Unicode case fold and of
        // before the exact text followed the fold.
        ASSERT_TRUE(t->exec("DROP INDEX tarvolin_referencia_fold_exact"));
        ASSERT_TRUE(
            t->exec("CREATE INDEX tarvolin_referencia ON Tarvolin (lower(referencia_gis))"));
        ASSERT_TRUE(t->exec(
            "CREATE INDEX tarvolin_referencia_fold ON Tarvolin (tplus_fold(referencia_gis))"));
        ASSERT_TRUE(t->exec("INSERT INTO Tarvolin (nserie, referencia_gis) VALUES (1, 'kept')"));
    }
    ToolRun first = tplusDb({"upgrade", "t+"});
    ASSERT_EQ(first.status, 0) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains("added processed_files, processed_files_identity, "
                                   "tarvolin_referencia_fold_exact, recepcion_nserie_fecha, "
                                   "leak_alerts, alert_digests"))
        << first.out.toStdString();
    ToolRun again = tplusDb({"upgrade"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out.count("up to date"), 2) << again.out.toStdString();
    auto t = dir.open();
    EXPECT_TRUE(t->hasTable("processed_files"));
    EXPECT_TRUE(t->hasTable("leak_alerts"));
    EXPECT_FALSE(db::hasIndex(*t, "tarvolin_referencia"));
    EXPECT_FALSE(db::hasIndex(*t, "tarvolin_referencia_fold"));
    EXPECT_EQ(t->scalar("SELECT referencia_gis FROM Tarvolin").toString(), QStringLiteral("kept"));

    dir.writeLines("notes.mdb", {"not a database"});
    ToolRun refused = tplusDb({"upgrade", dir.file("notes.mdb")});
    EXPECT_EQ(refused.status, 1) << refused.out.toStdString();
}
