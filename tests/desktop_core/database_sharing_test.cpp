// The analyzer and the desktop manager share the database file: nothing in
// the desktop's process may open the database's files but SQLite, or closing
// them drops SQLite's locks and the next program to open the database resets
// its shared memory under us.
#include "database_session.h"
#include "main_controller.h"
#include "message_box_dialogs.h"
#include "patrol_file.h"
#include "patrol_import_commands.h"
#include "program_dir_fixture.h"
#include "safe_file_dialog.h"
#include "scripted_dialogs.h"

#include "ansi_text_file.h"
#include "pause.h"
#include "program_start.h"
#include "wait_until.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QListView>
#include <QMimeDatabase>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tplus;
using namespace tplus::desktop;

namespace {

constexpr int kLines = 10000;
constexpr int kPeerRows = 300;

// Whether this process holds a POSIX lock on the file, as the kernel lists
// it in /proc/locks ("1: POSIX ADVISORY READ <pid> <maj:min:inode> 128 128").
bool holdsLock(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    const QString inode = QLatin1Char(':') + QString::number(info.st_ino);
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QString pid = QString::number(::getpid());
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
        if (f.size() >= 6 && f.at(1) == QLatin1String("POSIX") && f.at(4) == pid &&
            f.at(5).endsWith(inode))
            return true;
    }
    return false;
}

// The names a file dialog offers in its folder.
QStringList offeredNames(QFileDialog& dialog) {
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    if (!view)
        return names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    return names;
}

class DatabaseSharing : public ::testing::Test {
protected:
    void SetUp() override {
        setProgramStarter([](const ProgramStartRequest&) { return true; });
        setPauseFunction([](int) {});
        session = std::make_unique<DatabaseSession>();
        // Something written, so that the -wal and -shm files exist.
        ASSERT_TRUE(session->fixed().exec(
            "INSERT INTO Tarvolin (nserie, referencia_gis) VALUES (1, 'Before')"));
        writeAnsiLines(dir.file("patrol.csv"), test::patrolFileLines(kLines));
        QFile::copy(dir.file("t+it.mdb"), dir.file("other.mdb"));
    }
    void TearDown() override {
        session.reset();
        setProgramStarter({});
        setPauseFunction({});
    }

    test::ProgramDir dir;
    std::unique_ptr<DatabaseSession> session;
};

} // namespace

TEST_F(DatabaseSharing, AFileDialogOnTheProgramDirectoryKeepsSqliteLocksAndAnotherWriterGoesOn) {
    const QString shm = dir.file("t+.mdb-shm");
    ASSERT_TRUE(QFile::exists(shm));
    ASSERT_TRUE(QFile::exists(dir.file("t+.mdb-wal")));
    ASSERT_TRUE(holdsLock(shm)) << "the check sees no lock of SQLite's";

    // The Load dialog, led to the program directory, lists it to the end.
    {
        std::unique_ptr<QFileDialog> dialog(
            createFileDialog(nullptr, QString::fromLatin1(kLoadFilter), dir.path(), false));
        auto* files = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(files, nullptr);
        QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
        dialog->show();
        ASSERT_TRUE(test::waitUntil(
            [&] {
                for (const QList<QVariant>& args : loaded)
                    if (args.value(0).toString() == dir.path())
                        return true;
                return false;
            },
            10000));
        QCoreApplication::processEvents();
        // The databases in use and their companions are not offered.
        EXPECT_EQ(offeredNames(*dialog), QStringList{"other.mdb"});
    }
    EXPECT_TRUE(holdsLock(shm)) << "listing the folder dropped SQLite's locks";

    // Another program opens the database and writes while the desktop imports.
    // A third of its rows at once, a third in a transaction that it holds a
    // moment (the import waits for it), the rest one by one with pauses (they
    // wait for the import).
    QStringList script{".timeout 30000"};
    for (int i = 0; i < kPeerRows; ++i) {
        if (i == kPeerRows / 3)
            script << "BEGIN IMMEDIATE;";
        script << QStringLiteral("INSERT INTO Almacen (nserie) VALUES (%1);").arg(50000000 + i);
        if (i == 2 * kPeerRows / 3)
            script << ".system sleep 0.3"
                   << "COMMIT;";
        else if (i > 2 * kPeerRows / 3 && i % 10 == 0)
            script << ".system sleep 0.02";
    }
    QProcess peer;
    peer.start(QStringLiteral("sqlite3"), {dir.file("t+.mdb")});
    ASSERT_TRUE(peer.waitForStarted(10000)) << "sqlite3 is missing";
    peer.write(script.join('\n').toUtf8() + '\n');
    peer.closeWriteChannel();
    ASSERT_TRUE(test::waitUntil(
        [&] { return session->fixed().scalar("SELECT count(*) FROM Almacen").toInt() > 0; },
        10000));

    ScriptedDialogs dialogs;
    dialogs.confirmAnswers = {true};
    dialogs.fileAnswers = {dir.file("patrol.csv")};
    EXPECT_TRUE(importFromFileFixed(dialogs, session->fixed()));
    ASSERT_TRUE(peer.waitForFinished(60000));
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();

    // Both went on, and the import is whole.
    db::Connection& t = session->fixed();
    EXPECT_EQ(t.scalar("SELECT count(*) FROM Almacen").toInt(), kPeerRows);
    EXPECT_EQ(t.scalar("SELECT count(*) FROM Tarvolin").toInt(), kLines + 1);
    EXPECT_EQ(t.scalar("SELECT count(*) FROM Recepcion_Tplus").toInt(), kLines);
    EXPECT_EQ(t.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    EXPECT_TRUE(holdsLock(shm));
    QProcess check;
    check.start(QStringLiteral("sqlite3"),
                // The indexes on the case fold need our function: the structure is checked.
                {dir.file("t+.mdb"), "SELECT count(*) FROM Tarvolin; PRAGMA quick_check;"});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(check.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({QString::number(kLines + 1), "ok"}));
}

TEST(DatabaseFileNames, CompanionsAndTheAliasesFilesAreHidden) {
    const QStringList databases{"/site/t+.mdb", "/site/t+it.mdb"};
    struct Case {
        const char* path;
        bool hidden;
    };
    for (const Case& c : {Case{"/site/t+.mdb", true}, Case{"/site/t+.mdb-wal", true},
                          Case{"/site/t+.mdb-shm", true}, Case{"/site/t+it.mdb-journal", true},
                          Case{"/site/t+it.mdb", true}, Case{"/site/backups/t+-1.mdb", false},
                          Case{"/other/t+.mdb", false}, Case{"/site/patrol.csv", false}})
        EXPECT_EQ(HideDatabaseFiles::isDatabaseFile(c.path, databases), c.hidden) << c.path;
}

TEST(DatabaseFileNames, TypesComeFromTheNameAlone) {
    test::ProgramDir dir(false);
    // A file whose content would tell another type than its name.
    QFile file(dir.file("notes.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    QFile unreadable(dir.file("t+.mdb-wal"));
    ASSERT_TRUE(unreadable.open(QIODevice::WriteOnly));
    unreadable.close();
    NameOnlyIconProvider provider;
    EXPECT_EQ(provider.type(QFileInfo(dir.file("notes.csv"))),
              QMimeDatabase().mimeTypeForName("text/csv").comment());
    EXPECT_EQ(provider.type(QFileInfo(dir.file("t+.mdb-wal"))), QStringLiteral("MDB-WAL File"));
    EXPECT_EQ(provider.type(QFileInfo(dir.path())), QStringLiteral("Folder"));
}

TEST(DesktopFileDialogs, StartInTheHomeThenInTheLastFolderChosenWithTheNameOnlyIcons) {
    test::ProgramDir dir;
    QDir(dir.path()).mkdir("patrols");
    const QString chosen = dir.file("patrols/ruta1.csv");
    QFile(chosen).open(QIODevice::WriteOnly);
    MessageBoxDialogs dialogs;
    QStringList startedIn;
    bool nameOnly = false;
    const auto answer = [&](const QString& pick) {
        QTimer::singleShot(0, [&, pick] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            startedIn << dialog->directory().absolutePath();
            nameOnly = dynamic_cast<NameOnlyIconProvider*>(dialog->iconProvider()) != nullptr;
            if (pick.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(pick);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
    };
    answer(chosen);
    EXPECT_EQ(dialogs.openFileName(QString::fromLatin1(kCsvFilter)), chosen);
    EXPECT_TRUE(nameOnly);
    answer(QString());
    EXPECT_EQ(dialogs.saveFileName(QString::fromLatin1(kSaveAsFilter)), QString());
    EXPECT_EQ(startedIn, QStringList({QDir::homePath(), dir.file("patrols")}));
}
