// The FTP import commands against a fake client that fails where it is told to.
#include "case_name.h"
#include "expected_problems.h"
#include "fake_ftp_client.h"
#include "ftp_import_fixture.h"
#include "patrol_rows.h"
#include "plain_file_name.h"
#include "statement_faults.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tplus::desktop;
using namespace tplus::desktop::test;
using tplus::test::PrintTo;

namespace {

class FtpImportCommand : public FtpImportFixture {
protected:
    void SetUp() override {
        FtpImportFixture::SetUp();
        storeSettings({"ftp.example", "patrol", "secret-pw", 2121, true});
        m_fake.files = {{"patrol.csv", patrolLine(4080073)}, {"notes.txt", "x"}};
        makeImport(m_fake);
    }

    FakeFtpClient m_fake;
};

// What the import stores, once per engine.
class FtpImportStoring : public OnBothEngines<FtpImportCommand> {};
TPLUS_ON_BOTH_ENGINES(FtpImportStoring);

} // namespace

TEST_F(FtpImportCommand, NoAnswerTouchesNeitherServerNorData) {
    toLiftAndShift();
    m_dialogs.confirmAnswers = {false};
    m_import->importFromFtp();
    EXPECT_EQ(m_dialogs.asked, QStringList({kFtpReplaceQuestion}));
    EXPECT_TRUE(m_fake.calls.isEmpty());
    EXPECT_FALSE(m_import->panel().visible);
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"L1"}));
}

TEST_F(FtpImportCommand, TheStoredSettingsAreUsedNotTheTypedOnes) {
    // "Cancel" on the settings panel after typing another server.
    m_settings->hold({"typed.example", "other", "other-pw", 21, false});
    runImport();
    EXPECT_EQ(m_fake.calls.constFirst(), QStringLiteral("open ftp.example:2121 patrol"));
    EXPECT_EQ(m_fake.openedWith.pass, QStringLiteral("secret-pw"));
    EXPECT_TRUE(m_fake.openedWith.passive);
    EXPECT_EQ(m_settings->values().server, QStringLiteral("typed.example"));
    EXPECT_EQ(m_import->panel().names, QStringList({"patrol.csv"}));
}

struct ListingFault {
    const char* name;
    FtpFault fault;
    QStringList serverNames; // empty: the fixture's files
    const char* reason;      // the notice's second line
};

class FtpImportListingFault : public FtpImportCommand,
                              public ::testing::WithParamInterface<ListingFault> {};

TEST_P(FtpImportListingFault, EndsWithTheMessageAndKeepsTheData) {
    m_fake.fault = GetParam().fault;
    if (!GetParam().serverNames.isEmpty()) {
        m_fake.files.clear();
        for (const QString& name : GetParam().serverNames)
            m_fake.files.insert(name, patrolLine(4080073));
    }
    toLiftAndShift();
    tplus::test::ExpectedProblems reasons(ftpImportReasons());
    runImport();
    EXPECT_FALSE(reasons.texts().isEmpty());
    EXPECT_EQ(m_dialogs.notices.constLast(),
              QString::fromLatin1(kFtpMisconfigured) + "\n" + GetParam().reason +
                  " Nothing was imported: the lift and shift data are unchanged.");
    expectLiftAndShiftDataKept(m_fake);
    for (const QString& notice : m_dialogs.notices)
        EXPECT_FALSE(notice.contains(QLatin1String("secret-pw")));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FtpImportListingFault,
    ::testing::Values(ListingFault{"LoginRefused", FtpFault::Login, {}, "530 Login incorrect"},
                      ListingFault{
                          "ListingFails", FtpFault::Listing, {}, "425 Can't open data connection"},
                      ListingFault{"NoCsvFile",
                                   FtpFault::None,
                                   {"notes.txt", "a.csv.bak"},
                                   "The FTP server ftp.example lists no *.csv file."},
                      ListingFault{"OnlyNamesWithAPath",
                                   FtpFault::None,
                                   {"../up.csv", "a\\b.csv"},
                                   "The FTP server ftp.example lists no *.csv file."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FtpImportCommand, ServerNamesThatAreNotPlainAreLeftOutOfTheList) {
    m_fake.files.insert("..\\up.csv", "x");
    m_fake.files.insert("line\nbreak.csv", "x");
    tplus::test::ExpectedProblems reasons(ftpImportReasons());
    runImport();
    EXPECT_EQ(reasons.texts().size(), 2);
    EXPECT_EQ(m_import->panel().names, QStringList({"patrol.csv"}));
    ASSERT_EQ(m_dialogs.notices.size(), 1);
    const QString notice = m_dialogs.notices.constFirst();
    EXPECT_TRUE(notice.contains(QLatin1String("..\\up.csv"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("line\uFFFDbreak.csv"))) << notice.toStdString();
}

struct DownloadFault {
    const char* name;
    FtpFault fault;
    bool cancel;
    bool message;
};

class FtpImportDownloadFault : public FtpImportCommand,
                               public ::testing::WithParamInterface<DownloadFault> {};

TEST_P(FtpImportDownloadFault, LeavesNoFileAndKeepsTheData) {
    m_fake.fault = GetParam().fault;
    m_fake.waitForCancel = GetParam().cancel;
    m_display.cancelOnFirstBytes = GetParam().cancel;
    toLiftAndShift();
    runImport();
    ASSERT_TRUE(m_import->panel().visible);
    m_import->fetchAndImport("patrol.csv");
    if (GetParam().message) {
        ASSERT_EQ(m_dialogs.notices.size(), 1);
        EXPECT_TRUE(m_dialogs.notices.constFirst().startsWith(
            QLatin1String("Cannot download \"patrol.csv\" from the FTP server")))
            << m_dialogs.notices.constFirst().toStdString();
    } else {
        EXPECT_EQ(m_dialogs.notices, QStringList());
    }
    EXPECT_EQ(m_fake.calls.constLast(), QStringLiteral("close"));
    expectLiftAndShiftDataKept(m_fake);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FtpImportDownloadFault,
    ::testing::Values(DownloadFault{"FailsAtOnce", FtpFault::DownloadStart, false, true},
                      DownloadFault{"BreaksMidway", FtpFault::DownloadMidway, false, true},
                      DownloadFault{"CancelledByTheOperator", FtpFault::None, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FtpImportCommand, ATypedNameThatIsNotPlainIsNeverFetched) {
    runImport();
    ASSERT_TRUE(m_import->panel().visible);
    for (const QString& name : {QStringLiteral("../patrol.csv"), QStringLiteral("sub/patrol.csv"),
                                QStringLiteral("sub\\patrol.csv"), QStringLiteral(".."),
                                QStringLiteral("pat\rrol.csv"), QString()}) {
        m_dialogs.notices.clear();
        m_import->fetchAndImport(name);
        EXPECT_EQ(m_dialogs.notices, QStringList({tplus::notPlainFileNameText(name)}))
            << name.toStdString();
        EXPECT_TRUE(m_import->panel().visible);
        EXPECT_EQ(m_import->panel().caption, QString::fromLatin1(kSelectFileCaption));
    }
    EXPECT_FALSE(m_fake.calls.join(' ').contains(QLatin1String("download")));
    EXPECT_TRUE(m_fake.isOpen());
}

TEST_F(FtpImportCommand, ATypedNameNotInTheListIsFetched) {
    m_fake.files.insert("hidden.dat", patrolLine(4080099));
    runImport();
    m_import->fetchAndImport("hidden.dat");
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"F1", "REF-04080099"}));
}

TEST_F(FtpImportCommand, ALeftoverCopyNeverBlocksTheDownload) {
    QDir().mkpath(m_dir->file(kFtpDownloadFolder));
    QFile leftover(m_dir->file(QStringLiteral("%1/patrol.csv").arg(kFtpDownloadFolder)));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write(patrolLine(4080050));
    leftover.close();

    runImport();
    m_import->fetchAndImport("patrol.csv");
    EXPECT_EQ(m_dialogs.notices, QStringList{"1 line: 1 imported, 0 refused"});
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"F1", "REF-04080073"}));
    EXPECT_TRUE(downloadFolder().isEmpty());
}

TEST_F(FtpImportCommand, ADownloadIsNeverWrittenThroughALinkAtItsName) {
    QTemporaryDir outside;
    const QString kept = outside.filePath("root-owned");
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("KEEP");
    }
    QDir().mkpath(m_dir->file(kFtpDownloadFolder));
    const QString at = m_dir->file(QStringLiteral("%1/patrol.csv").arg(kFtpDownloadFolder));
    ASSERT_TRUE(QFile::link(kept, at));

    tplus::test::ExpectedProblems reasons(ftpImportReasons());
    runImport();
    m_import->fetchAndImport("patrol.csv");
    const QString told = (m_dialogs.notices + reasons.texts()).join('\n');
    EXPECT_TRUE(told.contains("The name is a symbolic link")) << told.toStdString();
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "KEEP");
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"F1"}));
}

TEST_P(FtpImportStoring, TwoImportsOfOneFileAddItsReadingsTwice) {
    for (int round = 0; round < 2; ++round) {
        runImport();
        m_import->fetchAndImport("patrol.csv");
        EXPECT_TRUE(downloadFolder().isEmpty());
    }
    EXPECT_EQ(tplus::test::rowCount(fixedDb(), "Recepcion_Tplus"), 2);
    EXPECT_EQ(m_starts, QStringList({"belquist.exe t+", "belquist.exe t+"}));
}

TEST_F(FtpImportCommand, CancelClosesTheConnectionAndRestoresTheList) {
    toLiftAndShift();
    runImport();
    EXPECT_TRUE(m_controller->serialList().items().isEmpty());
    m_import->cancel();
    EXPECT_TRUE(m_dialogs.notices.isEmpty());
    expectLiftAndShiftDataKept(m_fake);
}

TEST_P(FtpImportStoring, AnImportStoppedByTheDatabaseStoresNothingAndKeepsTheLiftAndShiftData) {
    m_fake.files = {{"patrol.csv", patrolLine(4080073) + patrolLine(4080074)}};
    toLiftAndShift();
    // The second line's reading meets a full disk.
    tplus::test::failStatements(liftAndShiftDb(), "BEFORE INSERT ON Recepcion_Tplus",
                                tplus::db::Refusal::Unavailable, "NEW.nserie = 4080074");
    runImport();
    m_starts.clear();
    tplus::test::ExpectedProblems problems;
    m_import->fetchAndImport("patrol.csv");
    const QStringList told = noCopyNotices(liftAndShiftDb());
    ASSERT_EQ(m_dialogs.notices.size(), told.size() + 1);
    EXPECT_EQ(m_dialogs.notices.mid(0, told.size()), told);
    const QString notice = m_dialogs.notices.constLast();
    EXPECT_TRUE(notice.startsWith("The import of \"patrol.csv\" stopped: "))
        << notice.toStdString();
    EXPECT_TRUE(notice.endsWith("nothing was stored, the file can be imported again"))
        << notice.toStdString();
    EXPECT_EQ(notice.count("stopped"), 1) << notice.toStdString();
    expectLiftAndShiftDataKept(m_fake);
}
