#include "desktop_fixture.h"
#include "mock_clock.h"
#include "pda_patrol_import.h"
#include "pda_test_support.h"

#include "ansi_text_file.h"
#include "main_controller.h"
#include "patrol_import_commands.h"

#include "wait_until.h"

#include <QDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tplus;
using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

const QString kHeader = QStringLiteral(R"("Riduzuzaror Brenholt V5.2.0")");

QString patrolLine(const char* serial, const char* reference) {
    return QStringLiteral(
               R"(%1,"AA ____ ____","%2","41,386/2,175","","","25/11/2009","L",45,12,"")")
        .arg(QLatin1String(serial), QLatin1String(reference));
}

QStringList references(db::Connection& c) {
    QStringList out;
    for (db::Query q = c.query("SELECT referencia_gis FROM Tarvolin ORDER BY referencia_gis");
         !q.eof(); q.next())
        out << q.asText(0);
    return out;
}

// Both databases hold one logger; the handheld's export folder holds three
// patrol files and a note.
class PdaImportFixture : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        root = makeHandheld(*m_dir);
        exportDir = root + "/My Documents/Dazavivuz Export";
        writeAnsiLines(exportDir + "/ruta3.csv", {kHeader, patrolLine("33333333", "Three")});
        writeAnsiLines(exportDir + "/Ruta1.csv", {kHeader, patrolLine("11111111", "One")});
        writeAnsiLines(exportDir + "/ruta2.CSV", {kHeader, patrolLine("22222222", "Two")});
        writeAnsiLines(exportDir + "/notes.txt", {"not a patrol"});
        addLogger(fixedDb(), {99, "Kept fixed"});
        addLogger(liftAndShiftDb(), {98, "Kept lift"});
    }
    void TearDown() override {
        m_import.reset();
        DesktopFixture::TearDown();
    }
    MainController& start(const QStringList& arguments = {}) {
        MainController& controller = makeController(arguments);
        m_import = makePdaPatrolImport(controller, m_dialogs, m_link);
        controller.startUp();
        return controller;
    }
    QStringList serialList() { return m_controller->serialList().items(); }

    QString root;
    QString exportDir;
    DeviceLink m_link;
    std::unique_ptr<PdaPatrolImport> m_import;
};

// What the import stores, once per engine.
class PdaImportTest : public OnBothEngines<PdaImportFixture> {};
TPLUS_ON_BOTH_ENGINES(PdaImportTest);
// The handheld's files going wrong: nothing reaches the database.
using PdaImportFaults = PdaImportFixture;

TEST_P(PdaImportTest, FixedImportListsTheFilesThenCopiesAndAddsTheChosenOne) {
    tplus::test::MockClock clock(QDateTime(QDate(2009, 12, 1), QTime(9, 30)));
    start();
    m_starts.clear();
    m_dialogs.confirmAnswers = {true};
    m_import->importAddingToDatabase();
    EXPECT_EQ(m_dialogs.asked, QStringList{kAddToDatabaseQuestion});
    ASSERT_TRUE(m_import->panelVisible());
    EXPECT_EQ(m_import->fileNames(), (QStringList{"Ruta1.csv", "ruta2.CSV", "ruta3.csv"}));
    EXPECT_EQ(m_import->chosenName(), "Ruta1.csv");
    EXPECT_FALSE(QDir(m_dir->file("Patrullas")).exists());

    m_import->choose("ruta2.CSV");
    m_import->acceptPanel();
    EXPECT_EQ(m_dialogs.notices,
              QStringList({"Transfer Successful", "1 line: 1 imported, 0 refused"}));
    EXPECT_FALSE(m_import->panelVisible());
    EXPECT_EQ(readBytes(m_dir->file("Patrullas/ruta2.CSV")), readBytes(exportDir + "/ruta2.CSV"));
    EXPECT_EQ(references(fixedDb()), (QStringList{"Kept fixed", "Two"}));
    EXPECT_EQ(fixedDb().query("SELECT DT, fecha FROM Recepcion_Tplus").asDateText(0), "01/12/2009");
    EXPECT_EQ(countRows(fixedDb(), "Recepcion_Tplus"), 1);
    EXPECT_EQ(serialList(), (QStringList{"Kept fixed", "Two"}));
    EXPECT_EQ(m_starts, QStringList{"belquist.exe t+"});
    EXPECT_EQ(QDir::currentPath(), QDir(m_dir->path()).canonicalPath());
}

TEST_P(PdaImportTest, LiftAndShiftImportReplacesTheDataWithTheCopiedFile) {
    MainController& controller = start();
    controller.switchMode();
    m_starts.clear();
    m_dialogs.confirmAnswers = {true, true};
    m_import->importReplacingDatabase();
    EXPECT_EQ(m_dialogs.asked, (QStringList{kLoseAllDataQuestion, kEmptyDatabaseQuestion}));
    ASSERT_TRUE(m_import->panelVisible());
    EXPECT_EQ(references(liftAndShiftDb()), QStringList{"Kept lift"}) << "emptied before the copy";

    m_import->acceptPanel();
    EXPECT_EQ(references(liftAndShiftDb()), QStringList{"One"});
    EXPECT_EQ(references(fixedDb()), QStringList{"Kept fixed"});
    EXPECT_EQ(serialList(), QStringList{"One"});
    EXPECT_EQ(m_starts, QStringList{"belquist.exe t+"});
}

TEST_P(PdaImportTest, NoToNewEmptyDatabaseAddsTheFileToTheDataThere) {
    start().switchMode();
    m_dialogs.confirmAnswers = {true, false};
    m_import->importReplacingDatabase();
    ASSERT_TRUE(m_import->panelVisible());
    m_import->acceptPanel();
    EXPECT_EQ(references(liftAndShiftDb()), (QStringList{"Kept lift", "One"}));
}

TEST_P(PdaImportTest, CancelHidesThePanelAndKeepsTheData) {
    start().switchMode();
    m_starts.clear();
    m_dialogs.confirmAnswers = {true, true};
    m_import->importReplacingDatabase();
    m_import->cancelPanel();
    EXPECT_FALSE(m_import->panelVisible());
    EXPECT_EQ(references(liftAndShiftDb()), QStringList{"Kept lift"});
    EXPECT_TRUE(m_starts.isEmpty());
    EXPECT_TRUE(m_dialogs.notices.isEmpty());
}

TEST_F(PdaImportFaults, AHandheldThatIsNotThereChangesNothing) {
    const QString notConnected = QString::fromLatin1(kPdaNotConnectedNotice) +
                                 "\nThe handheld did not answer within 0.5 s. Nothing was "
                                 "imported: the lift and shift data are unchanged.";
    const struct {
        const char* name;
        std::function<void()> unplug;
        QStringList notices;
    } cases[] = {
        // Each case unplugs a little more.
        {"no patrol file", [this] { QDir(exportDir).removeRecursively(); }, {}},
        {"root missing", [this] { QDir(root).removeRecursively(); }, {notConnected}},
        {"no pda.ini", [this] { QFile::remove(m_dir->file("pda.ini")); }, {notConnected}},
    };
    start().switchMode();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.unplug();
        m_dialogs.asked.clear();
        m_dialogs.notices.clear();
        m_dialogs.confirmAnswers = {true};
        m_import->importReplacingDatabase();
        EXPECT_EQ(m_dialogs.asked, QStringList{kLoseAllDataQuestion});
        EXPECT_EQ(m_dialogs.notices, c.notices);
        EXPECT_FALSE(m_import->panelVisible());
        EXPECT_EQ(references(liftAndShiftDb()), QStringList{"Kept lift"});

        m_dialogs.confirmAnswers = {true};
        m_dialogs.notices.clear();
        m_import->importAddingToDatabase();
        EXPECT_EQ(m_dialogs.notices, c.notices);
        EXPECT_FALSE(m_import->panelVisible());
    }
}

// Each failed copy says why and what became of the data; the panel stays.
TEST_F(PdaImportFaults, AFailedCopyKeepsThePanelImportsNothingAndSaysWhy) {
    const QString source = "\"\\My Documents\\Dazavivuz Export\\Ruta1.csv\"";
    const struct {
        const char* name;
        std::function<void()> fault;
        QString reason;
    } cases[] = {
        {"file gone", [this] { QFile::remove(exportDir + "/Ruta1.csv"); },
         "The handheld has no file " + source + "."},
        {"a folder of that name",
         [this] {
             QFile::remove(exportDir + "/Ruta1.csv");
             QDir().mkpath(exportDir + "/Ruta1.csv");
         },
         source + " is a folder, not a file."},
        {"handheld pulled out", [this] { QDir(root).removeRecursively(); },
         "The handheld is not connected."},
        // Root reads any file: a read the device itself fails (EIO) instead.
        {"a file that cannot be read",
         [this] {
             QFile::remove(exportDir + "/Ruta1.csv");
             QFile::link("/proc/self/mem", exportDir + "/Ruta1.csv");
         },
         "Reading " + source + " failed after 0 bytes: Input/output error."},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root = makeHandheld(*m_dir);
        QDir(exportDir + "/Ruta1.csv").removeRecursively();
        writeAnsiLines(exportDir + "/Ruta1.csv", {kHeader, patrolLine("11111111", "One")});
        m_starts.clear();
        m_dialogs.notices.clear();
        m_dialogs.confirmAnswers = {true};
        m_import->importAddingToDatabase();
        ASSERT_TRUE(m_import->panelVisible());
        c.fault();
        m_import->acceptPanel();
        EXPECT_EQ(m_dialogs.notices,
                  QStringList{QString::fromLatin1(kTransferErrorNotice) + "\n" + c.reason +
                              " Nothing was imported: the fixed data are unchanged."});
        EXPECT_TRUE(m_import->panelVisible());
        EXPECT_EQ(references(fixedDb()), QStringList{"Kept fixed"});
        EXPECT_TRUE(m_starts.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(m_dir->file("Patrullas/Ruta1.csv")));
    }
}

// The operator closes the copy's window while the handheld still sends.
TEST_F(PdaImportFaults, ACopyGivenUpImportsNothingAndSaysSo) {
    RecordedProgress shown;
    shown.giveUpAfterSteps = 2; // the file's name, then its first chunk
    m_link.setProgressFactory(recordingProgress(shown));
    start();
    m_dialogs.confirmAnswers = {true};
    m_import->importAddingToDatabase();
    ASSERT_TRUE(m_import->panelVisible());
    ASSERT_EQ(m_import->fileNames().value(0), "Ruta1.csv");

    const QString fifo = exportDir + "/Ruta1.csv";
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::atomic<bool> release{false};
    std::thread handheld([&] {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        const QByteArray first = patternBytes(kCopyChunkBytes);
        (void)!::write(fd, first.constData(), first.size());
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::close(fd);
    });
    m_starts.clear();
    m_import->acceptPanel();
    release = true;
    // A reader of our own, so that the handheld never waits for one.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    handheld.join();
    ::close(reader);

    EXPECT_EQ(shown.percents, (QList<int>{0, 100}));
    EXPECT_EQ(m_dialogs.notices,
              QStringList{QString::fromLatin1(kTransferErrorNotice) +
                          "\nThe copy was given up before it was complete. Nothing was "
                          "imported: the fixed data are unchanged."});
    EXPECT_TRUE(m_import->panelVisible());
    EXPECT_EQ(references(fixedDb()), QStringList{"Kept fixed"});
    EXPECT_TRUE(m_starts.isEmpty());
    // The abandoned copy removes its part once the handheld lets go.
    EXPECT_TRUE(tplus::test::waitUntil(
        [&] { return QDir(m_dir->file("Patrullas")).entryList(QDir::Files).isEmpty(); }, 5000))
        << QDir(m_dir->file("Patrullas")).entryList(QDir::Files).join(' ').toStdString();
}

TEST_F(PdaImportFaults, AFileNameThatIsNotPlainIsNotCopied) {
    QDir(exportDir).removeRecursively();
    QDir().mkpath(exportDir);
    writeAnsiLines(exportDir + "/bad\tname.csv", {kHeader, patrolLine("44444444", "Four")});
    start();
    m_dialogs.confirmAnswers = {true};
    m_import->importAddingToDatabase();
    ASSERT_EQ(m_import->fileNames(), QStringList{"bad\tname.csv"});
    m_import->acceptPanel();
    ASSERT_EQ(m_dialogs.notices.size(), 1);
    EXPECT_TRUE(m_dialogs.notices[0].contains("not a plain file name"));
    EXPECT_EQ(references(fixedDb()), QStringList{"Kept fixed"});
    EXPECT_TRUE(QDir(m_dir->file("Patrullas")).entryList(QDir::Files).isEmpty());
}

TEST_P(PdaImportTest, TheStartWithIRunsTheLiftAndShiftImport) {
    m_dialogs.confirmAnswers = {true, true};
    MainController& controller = start({"i"});
    EXPECT_EQ(controller.mode(), OperatingMode::LiftAndShift);
    EXPECT_EQ(controller.statusText(), " Lift and Shift Mode");
    EXPECT_EQ(m_dialogs.asked, (QStringList{kLoseAllDataQuestion, kEmptyDatabaseQuestion}));
    ASSERT_TRUE(m_import->panelVisible());
    EXPECT_EQ(m_starts, QStringList{"belquist.exe t+"});

    m_import->acceptPanel();
    EXPECT_EQ(references(liftAndShiftDb()), QStringList{"One"});
    EXPECT_EQ(references(fixedDb()), QStringList{"Kept fixed"});
    EXPECT_EQ(serialList(), QStringList{"One"});
    EXPECT_EQ(m_starts, (QStringList{"belquist.exe t+", "belquist.exe t+"}));
}

} // namespace
