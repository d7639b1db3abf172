#include "database_backup.h"
#include "database_backups.h"
#include "desktop_fixture.h"
#include "io_error.h"
#include "mock_clock.h"
#include "provisioning.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <functional>
#include <thread>

using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

class DatabaseFilesFixture : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        addLogger(fixedDb(), {1, "F1", 0, 1, QDate(2009, 11, 25)});
        addReading(fixedDb(), {"F1", QDate(2009, 11, 25), 1});
        ASSERT_TRUE(fixedDb().exec("INSERT INTO Almacen (nserie) VALUES (1234567)"));
        ASSERT_TRUE(fixedDb().exec("INSERT INTO Repetidor (nserie, telefono) VALUES ('9', '1')"));
        addLogger(liftAndShiftDb(), {2, "L1"});
        makeController().startUp();
        m_starts.clear();
    }
    MainController& c() { return *m_controller; }

    // Another database file of our schema holding one logger.
    QString otherDatabase(const QString& name, const QString& reference) {
        const QString path = m_dir->file(name);
        EXPECT_EQ(tplus::db::provision(path).outcome, tplus::db::ProvisionOutcome::Created);
        auto other = tplus::db::Connection::open(path);
        addLogger(*other, {50, reference});
        return path;
    }
};

class DesktopDatabaseFiles : public OnBothEngines<DatabaseFilesFixture> {};
// Save As, Load and the copies copy database files: SQLite only.
class DesktopDatabaseFileCopies : public DatabaseFilesFixture {};
class DesktopServerDatabaseFiles : public DatabaseFilesFixture {
protected:
    tplus::test::Engine engine() const override { return tplus::test::Engine::Postgresql; }
};

int runCheck(const QString& path, QString* output) {
    QProcess check;
    check.start(QStringLiteral(TPLUS_BIN_DIR "/tplus-db"), {QStringLiteral("check"), path});
    check.waitForFinished(30000);
    *output = QString::fromLocal8Bit(check.readAllStandardOutput());
    return check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -1;
}

} // namespace

TEST_P(DesktopDatabaseFiles, NewEmptyDatabaseAnsweredNoChangesNothing) {
    addLogger(fixedDb(), {3, "F2"}); // stored after the list was filled
    m_dialogs.confirmAnswers = {false};
    c().newEmptyDatabase();
    EXPECT_EQ(m_dialogs.asked,
              QStringList({"WARNING:It will delete the current DataBase. Continue?"}));
    EXPECT_EQ(countRows(fixedDb(), "Tarvolin"), 2);
    EXPECT_EQ(countRows(fixedDb(), "Recepcion_Tplus"), 1);
    EXPECT_EQ(countRows(fixedDb(), "Repetidor"), 1);
    // Not refilled either.
    EXPECT_EQ(c().serialList().items(), QStringList({"F1"}));
}

TEST_P(DesktopDatabaseFiles, NewEmptyDatabaseEmptiesTheCurrentModeOnly) {
    c().chooseLeak();
    m_dialogs.confirmAnswers = {true};
    c().newEmptyDatabase();
    EXPECT_EQ(countRows(fixedDb(), "Tarvolin"), 0);
    EXPECT_EQ(countRows(fixedDb(), "Recepcion_Tplus"), 0);
    EXPECT_EQ(countRows(fixedDb(), "Repetidor"), 0);
    EXPECT_EQ(countRows(fixedDb(), "Almacen"), 1);
    EXPECT_EQ(countRows(fixedDb(), "ftp"), 1);
    EXPECT_EQ(countRows(liftAndShiftDb(), "Tarvolin"), 1);
    EXPECT_TRUE(c().serialList().items().isEmpty());
    EXPECT_EQ(c().totalText(), QStringLiteral("0"));
    EXPECT_EQ(c().checkedOption(), FilterOption::Leak);

    c().switchMode();
    m_dialogs.confirmAnswers = {true};
    c().newEmptyDatabase();
    EXPECT_EQ(countRows(liftAndShiftDb(), "Tarvolin"), 0);
}

TEST_F(DesktopDatabaseFileCopies, LoadOfATextFileIsRefusedAndTheDatabaseIsUnchanged) {
    const QString text = m_dir->file("notes.mdb");
    m_dir->writeLines("notes.mdb", {"this is not a database"});
    m_dialogs.confirmAnswers = {true};
    m_dialogs.fileAnswers = {text};
    try {
        c().load();
        FAIL() << "a text file was loaded";
    } catch (const tplus::OperationError& error) {
        EXPECT_TRUE(error.text().contains(text)) << error.what();
    }
    EXPECT_EQ(m_dialogs.fileFilters, QStringList({"Ficheros mdb|*.mdb"}));
    EXPECT_EQ(countRows(fixedDb(), "Tarvolin"), 1);
    EXPECT_TRUE(databaseBackups(fixedDb()).isEmpty());
    EXPECT_TRUE(tplus::db::checkSchemaFile(m_dir->file("t+.mdb")).ok);
    EXPECT_TRUE(m_starts.isEmpty());
}

TEST_F(DesktopDatabaseFileCopies, LoadCancelledChangesNothing) {
    m_dialogs.confirmAnswers = {false};
    c().load();
    m_dialogs.confirmAnswers = {true};
    m_dialogs.fileAnswers = {QString()};
    c().load();
    const QString question = "WARNING:It will overwrite the current DataBase. Continue?";
    EXPECT_EQ(m_dialogs.asked, QStringList({question, question}));
    EXPECT_EQ(countRows(fixedDb(), "Tarvolin"), 1);
    EXPECT_EQ(c().serialList().items(), QStringList({"F1"}));
    EXPECT_TRUE(m_starts.isEmpty());
}

TEST_F(DesktopDatabaseFileCopies, LoadReplacesTheFixedDatabaseKeepsABackupAndStartsAgain) {
    const QString other = otherDatabase("other.mdb", "X1");
    c().switchMode();
    c().switchMode();
    c().chooseByDate();
    m_dialogs.confirmAnswers = {true};
    m_dialogs.fileAnswers = {other};
    c().load();
    EXPECT_EQ(c().serialList().items(), QStringList({"X1"}));
    EXPECT_EQ(c().checkedOption(), FilterOption::AllTarvolin);
    EXPECT_EQ(c().statusText(), QStringLiteral(" Fixed Mode"));
    EXPECT_EQ(m_starts, QStringList({"belquist.exe t+"}));
    // The open connection sees the loaded file; the analyzer's would too.
    auto fresh = tplus::db::Connection::open("t+");
    EXPECT_EQ(fresh->scalar("SELECT referencia_gis FROM Tarvolin").toString(),
              QStringLiteral("X1"));
    EXPECT_EQ(countRows(fixedDb(), "Almacen"), 0);

    // The backup holds what was replaced, and loading it brings it back.
    ASSERT_EQ(databaseBackups(fixedDb()).size(), 1);
    const QString backup = databaseBackups(fixedDb()).constFirst();
    ASSERT_TRUE(tplus::db::checkSchemaFile(backup).ok);
    m_dialogs.confirmAnswers = {true};
    m_dialogs.fileAnswers = {backup};
    c().load();
    EXPECT_EQ(c().serialList().items(), QStringList({"F1"}));
    EXPECT_EQ(countRows(fixedDb(), "Recepcion_Tplus"), 1);
    EXPECT_EQ(countRows(fixedDb(), "Almacen"), 1);
}

TEST_F(DesktopDatabaseFileCopies, LoadOfAnOlderFileAddsWhatOurSchemaHoldsBeside) {
    const QString other = otherDatabase("older.mdb", "X1");
    {
        auto older = tplus::db::Connection::open(other);
        ASSERT_TRUE(older->exec("DROP TABLE processed_files"));
    }
    m_dialogs.confirmAnswers = {true};
    m_dialogs.fileAnswers = {other};
    c().load();
    EXPECT_EQ(c().serialList().items(), QStringList({"X1"}));
    EXPECT_TRUE(fixedDb().hasTable("processed_files"));
}

TEST_F(DesktopDatabaseFileCopies, SaveAsWhileAnotherConnectionWritesGivesAConsistentDatabase) {
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::atomic<bool> finished{false};
    const QString home = m_dir->path();
    std::thread writer([&] {
        auto analyzer = tplus::db::Connection::open(home + "/t+.mdb");
        analyzer->setQuietRefusals(true);
        for (int i = 0; (!stop || written < 50) && i < 200000; ++i) {
            if (analyzer->exec("INSERT INTO Recepcion_Tplus (nserie, referencia_gis, estado, "
                               "nivel, dispersion, fecha) VALUES (?, 'F1', 0, ?, 1, 40142)",
                               {i, i % 255}))
                ++written;
        }
        finished = true;
    });
    while (written < 20 && !finished)
        std::this_thread::yield();
    if (written < 20) {
        stop = true;
        writer.join();
        FAIL() << "the other connection could not write";
    }
    const QString copy = m_dir->file("copy.mdb");
    m_dialogs.fileAnswers = {m_dir->file("copy")}; // the default extension is added
    c().saveAs();
    stop = true;
    writer.join();

    EXPECT_EQ(m_dialogs.fileFilters, QStringList({"*.mdb|*.mdb"}));
    EXPECT_TRUE(m_dialogs.asked.isEmpty()); // a new name: no question
    QString output;
    EXPECT_EQ(runCheck(copy, &output), 0) << output.toStdString();
    auto saved = tplus::db::Connection::open(copy);
    const int savedReadings = countRows(*saved, "Recepcion_Tplus");
    EXPECT_GT(savedReadings, 1);
    EXPECT_LE(savedReadings, 1 + written.load());
    EXPECT_EQ(saved->scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
}

TEST_F(DesktopDatabaseFileCopies, SaveAsOverAnExistingFileAsksFirst) {
    const QString target = m_dir->file("old.mdb");
    m_dir->writeLines("old.mdb", {"keep me"});
    m_dialogs.fileAnswers = {target};
    m_dialogs.confirmAnswers = {false};
    c().saveAs();
    EXPECT_EQ(m_dialogs.asked, QStringList({"File already exists. Replace it?"}));
    EXPECT_FALSE(tplus::db::checkSchemaFile(target).ok);

    m_dialogs.fileAnswers = {target};
    m_dialogs.confirmAnswers = {true};
    c().saveAs();
    EXPECT_TRUE(tplus::db::checkSchemaFile(target).ok);
    auto saved = tplus::db::Connection::open(target);
    EXPECT_EQ(countRows(*saved, "Tarvolin"), 1);
}

TEST_F(DesktopDatabaseFileCopies, SaveAsOntoTheDatabaseInUseIsRefused) {
    m_dialogs.fileAnswers = {m_dir->file("t+.mdb")};
    EXPECT_THROW(c().saveAs(), tplus::OperationError);
    EXPECT_EQ(countRows(fixedDb(), "Tarvolin"), 1);
    EXPECT_TRUE(tplus::db::checkSchemaFile(m_dir->file("t+.mdb")).ok);
}

TEST_F(DesktopDatabaseFileCopies, SaveAsOntoADatabaseInUseIsRefused) {
    // The lift and shift database, open in this run: replacing its file would
    // leave this connection writing into a file nobody reads.
    liftAndShiftDb().scalar("SELECT count(*) FROM Tarvolin");
    m_dialogs.confirmAnswers = {true};
    m_dialogs.fileAnswers = {m_dir->file("t+it")};
    EXPECT_THROW(c().saveAs(), tplus::OperationError);
    addLogger(liftAndShiftDb(), {7, "L7"});
    auto fresh = tplus::db::Connection::open(m_dir->file("t+it.mdb"));
    EXPECT_EQ(countRows(*fresh, "Tarvolin"), 2);

    // A file another program holds open in WAL mode.
    const QString busy = otherDatabase("busy.mdb", "B1");
    auto holder = tplus::db::Connection::open(busy);
    ASSERT_TRUE(holder->exec("PRAGMA journal_mode=WAL"));
    addLogger(*holder, {51, "B2"});
    ASSERT_TRUE(QFile::exists(busy + "-wal"));
    m_dialogs.confirmAnswers = {true};
    m_dialogs.fileAnswers = {busy};
    EXPECT_THROW(c().saveAs(), tplus::OperationError);
    EXPECT_EQ(countRows(*holder, "Tarvolin"), 2);
}

TEST_F(DesktopDatabaseFileCopies, LoadInARunStartedWithIShowsTheLoadedFixedDatabase) {
    int pdaImports = 0;
    MainController& started = makeController({"i"});
    started.setLiftAndShiftPdaImport([&] { ++pdaImports; });
    started.startUp();
    ASSERT_EQ(pdaImports, 1);
    started.switchMode(); // "Load" is in the fixed menu
    m_starts.clear();
    const QString other = otherDatabase("other.mdb", "X1");
    m_dialogs.confirmAnswers = {true};
    m_dialogs.fileAnswers = {other};
    started.load();
    // The "i" start's mode switch and import are not made again.
    EXPECT_EQ(pdaImports, 1);
    EXPECT_EQ(started.mode(), OperatingMode::Fixed);
    EXPECT_EQ(started.session().workingAlias(), QStringLiteral("t+"));
    EXPECT_EQ(started.statusText(), QStringLiteral(" Fixed Mode"));
    EXPECT_EQ(started.serialList().items(), QStringList({"X1"}));
    EXPECT_TRUE(started.menus().fixedDatabase);
    EXPECT_EQ(m_starts, QStringList({"belquist.exe t+"}));
}

TEST_F(DesktopDatabaseFileCopies, EmptyingAndLoadingKeepACopyOfTheDatabaseAsItWas) {
    tplus::test::MockClock clock(QDateTime(QDate(2009, 12, 1), QTime(10, 0)));
    m_dialogs.confirmAnswers = {true};
    c().newEmptyDatabase();
    ASSERT_EQ(databaseBackups(fixedDb()).size(), 1);
    const QString copy = databaseBackups(fixedDb()).constFirst();
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("t+-20091201-100000000.mdb"));
    EXPECT_EQ(QFileInfo(copy).absolutePath(), m_dir->file("backups"));
    {
        auto before = tplus::db::Connection::open(copy);
        EXPECT_EQ(countRows(*before, "Tarvolin"), 1);
        EXPECT_EQ(countRows(*before, "Recepcion_Tplus"), 1);
    }
    // Going back is loading the copy.
    clock.advanceMSecs(1000);
    m_dialogs.confirmAnswers = {true};
    m_dialogs.fileAnswers = {copy};
    c().load();
    EXPECT_EQ(c().serialList().items(), QStringList({"F1"}));
    EXPECT_EQ(databaseBackups(fixedDb()).size(), 2);
    // The lift and shift database keeps its copies apart.
    c().switchMode();
    m_dialogs.confirmAnswers = {true};
    c().newEmptyDatabase();
    EXPECT_EQ(databaseBackups(liftAndShiftDb()).size(), 1);
    EXPECT_EQ(databaseBackups(fixedDb()).size(), 2);
    EXPECT_TRUE(
        QFileInfo(databaseBackups(liftAndShiftDb()).constFirst()).fileName().startsWith("t+it-"));
}

TEST_F(DesktopDatabaseFileCopies, OnlyTheLastTenCopiesAreKept) {
    tplus::test::MockClock clock(QDateTime(QDate(2009, 12, 1), QTime(10, 0)));
    for (int i = 0; i < 12; ++i) {
        addLogger(fixedDb(), {100 + i, QStringLiteral("N%1").arg(i)});
        clock.advanceMSecs(60000);
        m_dialogs.confirmAnswers = {true};
        c().newEmptyDatabase();
    }
    const QStringList copies = databaseBackups(fixedDb());
    ASSERT_EQ(copies.size(), kKeptBackups);
    // The two oldest went: the first kept copy is from the third emptying.
    EXPECT_EQ(QFileInfo(copies.first()).fileName(), QStringLiteral("t+-20091201-100300000.mdb"));
    EXPECT_EQ(QFileInfo(copies.last()).fileName(), QStringLiteral("t+-20091201-101200000.mdb"));
    auto last = tplus::db::Connection::open(copies.last());
    EXPECT_EQ(last->scalar("SELECT referencia_gis FROM Tarvolin").toString(),
              QStringLiteral("N11"));
}

TEST_F(DesktopDatabaseFileCopies, ACopyThatCannotBeMadeEmptiesNothing) {
    // A file where the folder should be.
    QFile blocker(m_dir->file("backups"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_dialogs.confirmAnswers = {true};
    EXPECT_THROW(c().newEmptyDatabase(), tplus::IoError);
    EXPECT_EQ(countRows(fixedDb(), "Tarvolin"), 1);
    EXPECT_EQ(countRows(fixedDb(), "Recepcion_Tplus"), 1);
}

TEST_F(DesktopServerDatabaseFiles, SaveAsAndLoadTellTheServersBackupAndChangeNothing) {
    const QString other = otherDatabase("other.mdb", "X1");
    for (const auto& command : {std::function<void()>([&] { c().saveAs(); }),
                                std::function<void()>([&] { c().load(); })}) {
        m_dialogs.notices.clear();
        m_dialogs.confirmAnswers = {true};
        m_dialogs.fileAnswers = {other};
        command();
        ASSERT_EQ(m_dialogs.notices.size(), 1);
        const QString notice = m_dialogs.notices.first();
        EXPECT_TRUE(notice.contains("pg_dump") && notice.contains("pg_restore") &&
                    notice.contains("Nothing was changed") && notice.contains("\"t+\""))
            << notice.toStdString();
        // Neither a question nor a file dialog: the answers are still there.
        EXPECT_TRUE(m_dialogs.asked.isEmpty());
        EXPECT_EQ(m_dialogs.fileAnswers.size(), 1u);
        EXPECT_EQ(c().serialList().items(), QStringList({"F1"}));
        EXPECT_EQ(countRows(fixedDb(), "Tarvolin"), 1);
        EXPECT_EQ(countRows(fixedDb(), "Recepcion_Tplus"), 1);
    }
    auto untouched = tplus::db::Connection::open(other);
    EXPECT_EQ(countRows(*untouched, "Tarvolin"), 1);
    EXPECT_FALSE(QFile::exists(m_dir->file("t+.mdb")));
    EXPECT_FALSE(QDir(m_dir->file(kBackupFolder)).exists());
    EXPECT_TRUE(m_starts.isEmpty());
}

TPLUS_ON_BOTH_ENGINES(DesktopDatabaseFiles);
