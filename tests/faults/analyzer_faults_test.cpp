// The real analyzer against faults, each counting message files in and
// readings (or kept files) out: a poison message file, the analyzer killed
// at chosen points and started again, the database held by another writer,
// a read-only database, a full disk or an unwritable folder under the exports.
#include "case_name.h"
#include "connection.h"
#include "fault_counts.h"
#include "program_dir_fixture.h"
#include "tmpfs_folder.h"
#include "unwritable_path.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace tplus::test {
namespace {

using tplus::test::PrintTo;

class AnalyzerFaults : public ::testing::Test {
protected:
    void SetUp() override { dir.writeLines("vesk.ini", {"", "0", "", ""}); }
    void TearDown() override {
        qunsetenv("TPLUS_PAUSE_SCALE");
        for (QProcess* process : {&vesk, &writer})
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
    }

    // Message files named in the gateway's order, one report of serial
    // first + i each.
    void writeReports(int first, int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(writeMessageFile(fileName(i), loggerReport(first + i)));
    }
    QString fileName(int i) const { return dir.file(QStringLiteral("46000,%1.vesk").arg(10 + i)); }

    void startVesk() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VESK_PASS_DELAY_MS", "0");
        vesk.setProcessEnvironment(env);
        vesk.start(QStringLiteral(TPLUS_BIN_DIR "/vesk"), {});
        ASSERT_TRUE(vesk.waitForStarted(10000));
    }
    // A whole run of the analyzer; its standard error.
    QString runVesk() {
        startVesk();
        EXPECT_TRUE(vesk.waitForFinished(120000));
        return QString::fromLocal8Bit(vesk.readAllStandardError());
    }
    // Started again after a kill that left storedBefore readings: each of the
    // files' reports stored once, no file kept.
    void expectEachReportOnceAfterARun(int files, int storedBefore) {
        const QString log = runVesk();
        EXPECT_EQ(vesk.exitCode(), 0) << log.toStdString();
        const RoadOutcome out = outcome();
        EXPECT_EQ(out.readings, files) << out.describe().toStdString() << ", " << storedBefore
                                       << " before the restart; " << log.toStdString();
        EXPECT_EQ(out.serials, files);
        EXPECT_EQ(out.keptFiles, 0);
    }
    RoadOutcome outcome() {
        auto t = dir.open();
        return RoadOutcome::of(*t, dir.path());
    }
    int storedReadings() {
        auto t = dir.open();
        return t->scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt();
    }

    ProgramDir dir;
    QProcess vesk;
    QProcess writer;
};

struct Poison {
    const char* name;
    QByteArray text;
    int rejected; // a report that cannot be read is kept in rejected/
};

class PoisonFile : public AnalyzerFaults, public ::testing::WithParamInterface<Poison> {};

TEST_P(PoisonFile, TheOtherFilesAreStoredAndThePassGoesOn) {
    writeReports(301, 4);
    // Between the second and the third file in name order.
    ASSERT_TRUE(writeMessageFile(dir.file("46000,115.vesk"), GetParam().text));
    const QString log = runVesk();
    const RoadOutcome out = outcome();
    EXPECT_EQ(out.readings, 4) << out.describe().toStdString() << log.toStdString();
    EXPECT_EQ(out.serials, 4);
    EXPECT_EQ(QDir(dir.path()).entryList({"*.vesk"}, QDir::Files), QStringList{})
        << log.toStdString();
    EXPECT_EQ(QDir(dir.file("rejected")).entryList(QDir::Files).size(), GetParam().rejected)
        << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Message, PoisonFile,
    ::testing::Values(Poison{"repeater_serial_not_decimal",
                             "veskAB12,01," + loggerReport(9).mid(12), 1},
                      Poison{"count_not_hexadecimal", "vesk0012,ZZ," + loggerReport(9).mid(12), 1},
                      Poison{"binary_bytes", QByteArray("vesk\0\xff\xfe\x01\x02", 9), 1},
                      Poison{"no_report_at_all", "\xff\xfe\x00\x01", 0},
                      Poison{"empty_text", "", 0}),
    [](const ::testing::TestParamInfo<Poison>& info) { return std::string(info.param.name); });

// Killed once this many readings are stored (0: in its start wait), then
// started again: every report is stored once.
class KilledAnalyzer : public AnalyzerFaults, public ::testing::WithParamInterface<int> {};

TEST_P(KilledAnalyzer, StartedAgainStoresEveryReportOnce) {
    constexpr int kFiles = 5;
    writeReports(401, kFiles);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESK_PASS_DELAY_MS", GetParam() == 0 ? "5000" : "0");
    vesk.setProcessEnvironment(env);
    vesk.start(QStringLiteral(TPLUS_BIN_DIR "/vesk"), {});
    ASSERT_TRUE(vesk.waitForStarted(10000));
    if (GetParam() == 0)
        ASSERT_FALSE(vesk.waitForFinished(1000));
    else
        ASSERT_TRUE(waitUntil([&] { return storedReadings() >= GetParam(); }, 60000, 10));
    ::kill(static_cast<pid_t>(vesk.processId()), SIGKILL);
    ASSERT_TRUE(vesk.waitForFinished(10000));
    const int storedBefore = storedReadings();

    expectEachReportOnceAfterARun(kFiles, storedBefore);
}

INSTANTIATE_TEST_SUITE_P(AfterReadings, KilledAnalyzer, ::testing::Values(0, 1, 3));

// A backlog taken in groups of three (the pauses scaled down to 30 ms, a
// group's time far longer), killed once the second group is in, while
// a later one is open: no group is ever seen in part, and started again the
// analyzer stores every report once.
TEST_F(AnalyzerFaults, KilledInsideAGroupStoresEveryReportOnceWhenStartedAgain) {
    constexpr int kFiles = 9;
    dir.writeLines("vesk.ini", {"", "0", "", "", "3", "10000"});
    writeReports(501, kFiles);
    qputenv("TPLUS_PAUSE_SCALE", "0.01"); // for the restart too
    startVesk();
    // Four, not three: one by one the files would stop there, groups of three never.
    ASSERT_TRUE(waitUntil([&] { return storedReadings() >= 4; }, 60000, 5));
    ::kill(static_cast<pid_t>(vesk.processId()), SIGKILL);
    ASSERT_TRUE(vesk.waitForFinished(10000));
    const int storedBefore = storedReadings();
    EXPECT_EQ(storedBefore % 3, 0) << storedBefore << " readings: a group seen in part";
    // Killed between a commit and its deletions a file may stay; none goes before.
    EXPECT_GE(QDir(dir.path()).entryList({"*.vesk"}, QDir::Files).size(), kFiles - storedBefore)
        << "a file deleted before its group committed";

    expectEachReportOnceAfterARun(kFiles, storedBefore);
}

// Another program holds the database's write lock for a few seconds while
// the analyzer works; afterwards (and after one more run, for what it kept)
// every report is stored once.
TEST_F(AnalyzerFaults, ADatabaseHeldByAnotherWriterLosesNothing) {
    constexpr int kFiles = 3;
    writeReports(601, kFiles);
    ASSERT_TRUE(holdDatabaseLock(writer, dir.file("t+.mdb"), 6))
        << writer.readAllStandardError().toStdString();

    QString log = runVesk();
    ASSERT_TRUE(writer.waitForFinished(20000));
    RoadOutcome out = outcome();
    EXPECT_EQ(out.readings + QDir(dir.path()).entryList({"*.vesk"}, QDir::Files).size(), kFiles)
        << out.describe().toStdString() << log.toStdString();
    log += runVesk();
    out = outcome();
    EXPECT_EQ(out.readings, kFiles) << out.describe().toStdString() << log.toStdString();
    EXPECT_EQ(out.serials, kFiles);
    EXPECT_EQ(out.keptFiles, 0);
}

// What the analyzer cannot write, and the file its message names.
struct Unwritable {
    const char* name;
    const char* path; // in the program folder; empty: the folder itself
    const char* named;
};

class UnwritableForTheAnalyzer : public AnalyzerFaults,
                                 public ::testing::WithParamInterface<Unwritable> {};

// A database that cannot be written stops the pass on the first file, a
// program folder that cannot be written stops vesk at its start: either way
// every file stays in place (none rejected), the operator is told which file
// or folder, and vesk ends with a failure; writable again, the next run
// stores every report once.
TEST_P(UnwritableForTheAnalyzer, EveryFileStaysForTheNextRun) {
    constexpr int kFiles = 3;
    writeReports(701, kFiles);
    UnwritablePath unwritable(dir.file(GetParam().path));
    ASSERT_TRUE(unwritable.made()) << unwritable.why().toStdString();
    QString log = runVesk();
    EXPECT_NE(vesk.exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QDir::toNativeSeparators(QDir::cleanPath(dir.file(GetParam().named)))))
        << log.toStdString();
    unwritable.release();
    RoadOutcome out = outcome();
    EXPECT_EQ(out.readings, 0) << out.describe().toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({"*.vesk"}, QDir::Files).size(), kFiles)
        << log.toStdString();

    log = runVesk();
    EXPECT_EQ(vesk.exitCode(), 0) << log.toStdString();
    out = outcome();
    EXPECT_EQ(out.readings, kFiles) << out.describe().toStdString() << log.toStdString();
    EXPECT_EQ(out.serials, kFiles);
    EXPECT_EQ(out.keptFiles, 0);
}

INSTANTIATE_TEST_SUITE_P(Path, UnwritableForTheAnalyzer,
                         ::testing::Values(Unwritable{"database_file", "t+.mdb", "t+.mdb"},
                                           Unwritable{"program_folder", "", ""}),
                         [](const ::testing::TestParamInfo<Unwritable>& info) {
                             return std::string(info.param.name);
                         });

// What keeps the exports from being written.
struct ExportFault {
    const char* name;
    bool fullDisk; // else the folder is unwritable
};

class ExportFaults : public AnalyzerFaults, public ::testing::WithParamInterface<ExportFault> {};

// Nothing is exported short, the operator is told which file and vesk ends
// with a failure; once the folder takes files again the next run exports
// every reading, once.
TEST_P(ExportFaults, ExportsComeWholeOnceTheFolderTakesFilesAgain) {
    std::optional<TmpfsFolder> disk;
    QString folder = dir.file("exports");
    if (GetParam().fullDisk) {
        disk.emplace();
        if (!disk->mounted())
            GTEST_SKIP() << disk->reason().toStdString();
        folder = disk->path();
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    dir.writeLines("vesk.ini", {"", "1", "", folder + "/"});
    {
        // Three loggers with a stored day of 1 March 2008 and two later readings each.
        auto t = dir.open();
        for (int serial = 801; serial <= 803; ++serial) {
            ASSERT_TRUE(t->exec(QStringLiteral("INSERT INTO Tarvolin (nserie, referencia_gis, "
                                               "coordx, coordy, estado, nivel, dispersion, fecha) "
                                               "VALUES (%1, 'R%1', '0', '0', 0, 1, 1, 39508)")
                                    .arg(serial)));
            for (int day : {39510, 39511})
                ASSERT_TRUE(t->exec(QStringLiteral("INSERT INTO Recepcion_Tplus (DT, nserie, "
                                                   "referencia_gis, nivel, dispersion, estado, "
                                                   "fecha) VALUES (%2, %1, 'R%1', 7, 2, 0, %2)")
                                        .arg(serial)
                                        .arg(day)));
        }
    }
    std::optional<UnwritablePath> unwritable;
    if (disk) {
        disk->fill();
    } else {
        unwritable.emplace(folder);
        ASSERT_TRUE(unwritable->made()) << unwritable->why().toStdString();
    }
    const QString faultLog = runVesk();
    EXPECT_NE(vesk.exitCode(), 0) << faultLog.toStdString();
    EXPECT_TRUE(faultLog.contains(QDir::toNativeSeparators(folder))) << faultLog.toStdString();
    const auto exportedLines = [&] {
        int lines = 0;
        for (const QString& name : QDir(folder).entryList({"*.csv"}, QDir::Files)) {
            QFile file(QDir(folder).filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            lines += file.readAll().count("\r\n") - 1; // without the header
        }
        return lines;
    };
    EXPECT_EQ(exportedLines(), 0) << faultLog.toStdString();

    if (unwritable)
        unwritable->release();
    else
        ASSERT_TRUE(QFile::remove(disk->file(".filler")));
    const QString log = runVesk();
    EXPECT_EQ(vesk.exitCode(), 0) << log.toStdString();
    EXPECT_EQ(exportedLines(), 6) << faultLog.toStdString() << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Folder, ExportFaults,
                         ::testing::Values(ExportFault{"full_disk", true},
                                           ExportFault{"unwritable", false}),
                         [](const ::testing::TestParamInfo<ExportFault>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace tplus::test
