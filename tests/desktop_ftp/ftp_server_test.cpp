// The FTP import against a real FTP server (pyftpdlib) on loopback.
#include "case_name.h"
#include "ftp_server_fixture.h"
#include "patrol_import_commands.h"
#include "plain_file_name.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace tplus::desktop;
using namespace tplus::desktop::test;
using tplus::test::FtpTestServer;
using tplus::test::PrintTo;

namespace {

using FtpServerImport = FtpServerFixture;
// What the import from the server stores, once per engine.
class FtpServerStoring : public OnBothEngines<FtpServerFixture> {};
TPLUS_ON_BOTH_ENGINES(FtpServerStoring);

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

} // namespace

TEST_P(FtpServerStoring, FixedImportListsTheCsvFilesAndAddsTheChosenOne) {
    m_server.addFile("patrol.csv", patrolLine(4080073));
    m_server.addFile("Other.CSV", patrolLine(4080074));
    m_server.addFile("notes.txt", "not a patrol file\r\n");
    m_server.addFile("sub/inner.csv", patrolLine(4080075));

    runImport();
    EXPECT_EQ(m_dialogs.asked, QStringList({kAddToDatabaseQuestion}));
    ASSERT_TRUE(m_import->panel().visible) << m_dialogs.notices.join('\n').toStdString();
    EXPECT_EQ(sorted(m_import->panel().names), QStringList({"Other.CSV", "patrol.csv"}));
    EXPECT_EQ(m_import->panel().fileName, m_import->panel().names.constFirst());
    EXPECT_EQ(m_import->panel().caption, QString::fromLatin1(kSelectFileCaption));
    EXPECT_TRUE(m_client.isOpen());

    m_import->fetchAndImport("patrol.csv");
    EXPECT_EQ(m_dialogs.notices, QStringList{"1 line: 1 imported, 0 refused"});
    EXPECT_EQ(tplus::test::loggerRows(fixedDb()).last(),
              "4080073|2.175|41.386|REF-04080073|127|1|45|12|25/11/2009");
    EXPECT_EQ(tplus::test::readingRows(fixedDb()),
              QStringList({"01/12/2009|4080073|REF-04080073|1|45|12|25/11/2009"}));
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"F1", "REF-04080073"}));
    EXPECT_EQ(tplus::test::rowCount(liftAndShiftDb(), "Tarvolin"), 1);
    EXPECT_TRUE(downloadFolder().isEmpty()) << downloadFolder().join(' ').toStdString();
    EXPECT_FALSE(m_import->panel().visible);
    EXPECT_EQ(m_import->panel().caption, QString::fromLatin1(kSelectFileCaption));
    EXPECT_FALSE(m_client.isOpen());
    EXPECT_EQ(m_starts, QStringList({"belquist.exe t+"}));
    EXPECT_EQ(m_controller->statusText(), QStringLiteral(" Fixed Mode"));
}

TEST_P(FtpServerStoring, LiftAndShiftImportReplacesItsDataOnlyOnceTheFileIsThere) {
    m_server.addFile("patrol.csv", patrolLine(4080073) + patrolLine(4080074));
    toLiftAndShift();

    runImport();
    EXPECT_EQ(m_dialogs.asked, QStringList({kFtpReplaceQuestion}));
    ASSERT_TRUE(m_import->panel().visible) << m_dialogs.notices.join('\n').toStdString();
    EXPECT_EQ(m_controller->statusText(), QStringLiteral(" Lift and Shift Mode"));
    // Nothing is emptied while the operator still chooses.
    EXPECT_EQ(tplus::test::rowCount(liftAndShiftDb(), "Tarvolin"), 1);

    m_import->fetchAndImport("patrol.csv");
    EXPECT_EQ(m_dialogs.notices,
              noCopyNotices(liftAndShiftDb()) + QStringList{"2 lines: 2 imported, 0 refused"});
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"REF-04080073", "REF-04080074"}));
    EXPECT_EQ(tplus::test::rowCount(liftAndShiftDb(), "Recepcion_Tplus"), 2);
    EXPECT_EQ(tplus::test::rowCount(fixedDb(), "Tarvolin"), 1);
    EXPECT_EQ(m_controller->session().workingAlias(), QStringLiteral("t+it"));
    // The menus stay those of the mode the window is in.
    EXPECT_TRUE(m_controller->menus().liftAndShiftDatabase);
    EXPECT_FALSE(m_controller->menus().fixedDatabase);
    EXPECT_EQ(m_starts, QStringList({"belquist.exe t+"}));
    EXPECT_TRUE(downloadFolder().isEmpty());
}

struct TransferModeCase {
    bool passive;
    const char* dataCommand; // what the server's log shows for the data connection
};

void PrintTo(const TransferModeCase& c, std::ostream* os) {
    *os << (c.passive ? "passive, " : "active, ") << c.dataCommand;
}

class FtpServerTransferMode : public FtpServerImport,
                              public ::testing::WithParamInterface<TransferModeCase> {};

TEST_P(FtpServerTransferMode, ImportsInEitherMode) {
    m_server.addFile("patrol.csv", patrolLine(4080073));
    storeSettings({QStringLiteral("127.0.0.1"), m_server.user(), m_server.password(),
                   m_server.port(), GetParam().passive, true});
    runImport();
    ASSERT_TRUE(m_import->panel().visible) << m_dialogs.notices.join('\n').toStdString();
    m_import->fetchAndImport("patrol.csv");
    EXPECT_EQ(m_dialogs.notices, QStringList{"1 line: 1 imported, 0 refused"});
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"F1", "REF-04080073"}));
    const QString log = m_server.log();
    EXPECT_TRUE(log.contains(QLatin1String(GetParam().dataCommand))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String(GetParam().passive ? "EPRT" : "EPSV")))
        << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpServerTransferMode,
                         ::testing::Values(TransferModeCase{true, "EPSV"},
                                           TransferModeCase{false, "EPRT"}),
                         [](const auto& info) {
                             return std::string(info.param.passive ? "Passive" : "Active");
                         });

enum class ServerFault { None, WrongPassword, Down, SilentAtConnect, SilentAfterLogin };

struct RefusedServerCase {
    const char* name;
    ServerFault fault;
    const char* reason; // how the notice's second line begins
    const char* step;   // what the client was doing, when the reason names it
};

namespace {

// The real client, with the server at hand to break it at one step.
class RealClientOfServer : public FtpClient {
public:
    RealClientOfServer(FtpClient& real, FtpTestServer& server) : m_real(real), m_server(server) {}
    void open(const FtpSettings& s, const TransferControl& c) override { m_real.open(s, c); }
    QStringList listNames(const QString& w, const TransferControl& c) override {
        return m_real.listNames(w, c);
    }
    void download(const QString& name, QIODevice& sink, const TransferControl& c) override {
        m_real.download(name, sink, c);
    }
    void close() override { m_real.close(); }
    bool isOpen() const override { return m_real.isOpen(); }

protected:
    FtpClient& m_real;
    FtpTestServer& m_server;
};

// The server stops answering once the login has gone through.
class FreezesAfterLogin : public RealClientOfServer {
public:
    using RealClientOfServer::RealClientOfServer;
    void open(const FtpSettings& s, const TransferControl& c) override {
        m_real.open(s, c);
        m_server.freeze();
    }
};

} // namespace

class FtpServerRefusal : public FtpServerImport,
                         public ::testing::WithParamInterface<RefusedServerCase> {};

TEST_P(FtpServerRefusal, GivesTheMessageAndKeepsTheLiftAndShiftData) {
    m_server.addFile("notes.txt", "no patrol file here\r\n");
    const QString secret = QStringLiteral("Wrong-pw-9931");
    const ServerFault fault = GetParam().fault;
    if (fault == ServerFault::WrongPassword)
        storeSettings(
            {QStringLiteral("127.0.0.1"), m_server.user(), secret, m_server.port(), true, true});
    if (fault == ServerFault::Down)
        m_server.kill();
    if (fault == ServerFault::SilentAtConnect)
        m_server.freeze();
    // Seconds instead of the minute a real server gets (a refused login
    // comes after about 3 s, so only for the silent ones).
    if (fault == ServerFault::SilentAtConnect || fault == ServerFault::SilentAfterLogin)
        m_client.setTimeouts({2, 2, 2});
    FreezesAfterLogin freezing(m_client, m_server);
    if (fault == ServerFault::SilentAfterLogin)
        makeImport(freezing);
    toLiftAndShift();

    tplus::test::ExpectedProblems reasons(ftpImportReasons());
    runImport();
    // The Part's line, then why and what became of the data.
    ASSERT_EQ(m_dialogs.notices.size(), 1);
    const QStringList lines = m_dialogs.notices.constFirst().split('\n');
    ASSERT_EQ(lines.size(), 2) << m_dialogs.notices.constFirst().toStdString();
    EXPECT_EQ(lines[0], QString::fromLatin1(kFtpMisconfigured));
    EXPECT_TRUE(lines[1].startsWith(QString::fromLatin1(GetParam().reason)))
        << lines[1].toStdString();
    if (GetParam().step) {
        EXPECT_TRUE(lines[1].contains(QString::fromLatin1(GetParam().step)))
            << lines[1].toStdString();
    }
    EXPECT_TRUE(lines[1].endsWith(" Nothing was imported: the lift and shift data are unchanged."))
        << lines[1].toStdString();
    EXPECT_FALSE(lines[1].contains(secret));
    EXPECT_FALSE(lines[1].contains(m_server.password()));
    expectLiftAndShiftDataKept(m_client);
    EXPECT_EQ(m_controller->statusText(), QStringLiteral(" Lift and Shift Mode"));
    // The reason is written down, the password nowhere.
    const QString written = reasons.texts().join('\n');
    EXPECT_TRUE(written.contains(QStringLiteral("127.0.0.1"))) << written.toStdString();
    EXPECT_FALSE(written.contains(secret)) << written.toStdString();
    EXPECT_FALSE(written.contains(m_server.password())) << written.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Servers, FtpServerRefusal,
    ::testing::Values(RefusedServerCase{"EmptyListing", ServerFault::None,
                                        "The FTP server 127.0.0.1 lists no *.csv file.", nullptr},
                      RefusedServerCase{"WrongPassword", ServerFault::WrongPassword,
                                        "Wrong user or password (530).", nullptr},
                      RefusedServerCase{"ServerDown", ServerFault::Down,
                                        "The server cannot be reached: ", nullptr},
                      RefusedServerCase{
                          "SilentAtConnect", ServerFault::SilentAtConnect,
                          "The server did not answer in time: ", "while trying to log in."},
                      RefusedServerCase{"SilentAfterLogin", ServerFault::SilentAfterLogin,
                                        "The server did not answer in time: ",
                                        "while trying to list the folder."}),
    [](const auto& info) { return std::string(info.param.name); });

// libcurl reads a listing in text mode, where a CR ends a line too: a name
// with a CR inside would be offered as a name the server does not have.
TEST_F(FtpServerImport, ANameWithACarriageReturnIsLeftOutAndSaid) {
    m_server.addFile("cr\rmid.csv", patrolLine(4080075));
    m_server.addFile("patrol.csv", patrolLine(4080073));
    tplus::test::ExpectedProblems reasons(ftpImportReasons());
    runImport();
    ASSERT_TRUE(m_import->panel().visible) << m_dialogs.notices.join('\n').toStdString();
    EXPECT_EQ(m_import->panel().names, QStringList({"patrol.csv"}));
    EXPECT_EQ(m_import->panel().fileName, "patrol.csv");
    ASSERT_EQ(m_dialogs.notices.size(), 1);
    EXPECT_TRUE(m_dialogs.notices[0].contains("were left out of the list:\nmid.csv"))
        << m_dialogs.notices[0].toStdString();
    EXPECT_EQ(reasons.texts().size(), 1);
    m_import->fetchAndImport("patrol.csv");
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"F1", "REF-04080073"}));
}

TEST_F(FtpServerImport, ARemoteNameWithAPathIsRefusedAndThePanelStays) {
    m_server.addFile("patrol.csv", patrolLine(4080073));
    m_server.addFile("sub/inner.csv", patrolLine(4080075));
    runImport();
    ASSERT_TRUE(m_import->panel().visible);

    m_import->fetchAndImport("sub/inner.csv");
    EXPECT_EQ(m_dialogs.notices, QStringList({tplus::notPlainFileNameText("sub/inner.csv")}));
    EXPECT_FALSE(m_server.log().contains(QLatin1String("RETR"))) << m_server.log().toStdString();
    EXPECT_TRUE(m_import->panel().visible);
    EXPECT_EQ(m_import->panel().caption, QString::fromLatin1(kSelectFileCaption));
    EXPECT_EQ(tplus::test::rowCount(fixedDb(), "Tarvolin"), 1);

    // The connection is still there for a plain name.
    m_import->fetchAndImport("patrol.csv");
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"F1", "REF-04080073"}));
}

TEST_F(FtpServerImport, AFileOfFiftyThousandLinesShowsItsProgress) {
    QByteArray content;
    for (int i = 0; i < 50000; ++i)
        content += patrolLine(10000000 + i);
    m_server.addFile("big.csv", content);
    runImport();
    ASSERT_TRUE(m_import->panel().visible) << m_dialogs.notices.join('\n').toStdString();
    m_display.shown.clear();
    m_import->fetchAndImport("big.csv");

    EXPECT_EQ(m_dialogs.notices, QStringList{"50,000 lines: 50,000 imported, 0 refused"});
    // The import shows its lines as the download showed its bytes.
    EXPECT_EQ(m_dialogs.progressTexts, QStringList{"Importing \"big.csv\""});
    ASSERT_FALSE(m_dialogs.progressSteps.isEmpty());
    EXPECT_EQ(m_dialogs.progressSteps.last(), qMakePair(50000, 50000));
    EXPECT_EQ(tplus::test::rowCount(fixedDb(), "Tarvolin"), 50001);
    EXPECT_EQ(tplus::test::rowCount(fixedDb(), "Recepcion_Tplus"), 50000);
    EXPECT_EQ(m_display.begun.last(), QStringLiteral("Downloading big.csv"));
    ASSERT_FALSE(m_display.shown.isEmpty());
    EXPECT_EQ(m_display.shown.last(), qMakePair(qint64(content.size()), qint64(content.size())));
    EXPECT_TRUE(std::is_sorted(m_display.shown.begin(), m_display.shown.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    EXPECT_TRUE(downloadFolder().isEmpty());
}

namespace {

// The server dies as soon as the download's first bytes arrive.
class ServerDiesDuringDownload : public RealClientOfServer {
public:
    using RealClientOfServer::RealClientOfServer;
    void download(const QString& name, QIODevice& sink, const TransferControl& c) override {
        TransferControl dying = c;
        dying.progress = [this, c](qint64 done, qint64 total) {
            if (done > 0)
                m_server.crash();
            c.progress(done, total);
        };
        m_real.download(name, sink, dying);
    }
};

} // namespace

TEST_F(FtpServerImport, AServerStoppedDuringTheDownloadLeavesNoFileAndKeepsTheData) {
    // Larger than what the loopback buffers hold, so that part of it is lost.
    QByteArray content;
    while (content.size() < 32 * 1024 * 1024)
        content += patrolLine(10000000 + content.size() % 9000000);
    m_server.addFile("big.csv", content);
    ServerDiesDuringDownload client(m_client, m_server);
    makeImport(client);
    toLiftAndShift();
    runImport();
    ASSERT_TRUE(m_import->panel().visible) << m_dialogs.notices.join('\n').toStdString();

    m_import->fetchAndImport("big.csv");
    ASSERT_EQ(m_dialogs.notices.size(), 1);
    EXPECT_TRUE(m_dialogs.notices.constFirst().startsWith(
        QLatin1String("Cannot download \"big.csv\" from the FTP server")))
        << m_dialogs.notices.constFirst().toStdString();
    expectLiftAndShiftDataKept(m_client);
}

namespace {

struct ListingBoundCase {
    const char* name;
    int files;
    int nameLength;
    CurlFtpClient::ListingBounds bounds;
    const char* refusal; // nullptr: listed
};

class FtpServerListingBound : public FtpServerImport,
                              public ::testing::WithParamInterface<ListingBoundCase> {};

// A server's listing is outside data: past its bounds it is refused with the
// reason, and nothing of the data changes.
TEST_P(FtpServerListingBound, AListingPastItsBoundsIsRefusedWithTheReason) {
    const ListingBoundCase& c = GetParam();
    for (int i = 0; i < c.files; ++i) {
        const QString number = QString::number(i);
        const QString stem = QString(c.nameLength - 4 - number.size(), QLatin1Char('p')) + number;
        QFile file(QDir(m_server.folder()).filePath(stem + ".csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    m_client.setListingBounds(c.bounds);
    toLiftAndShift();
    tplus::test::ExpectedProblems reasons(ftpImportReasons());
    runImport();
    if (!c.refusal) {
        EXPECT_TRUE(m_import->panel().visible) << reasons.texts().join('\n').toStdString();
        EXPECT_EQ(m_import->panel().names.size(), c.files);
        return;
    }
    const QString reason = QStringLiteral("FTP server 127.0.0.1:%1: cannot list the folder: %2.")
                               .arg(m_server.port())
                               .arg(c.refusal);
    EXPECT_EQ(m_dialogs.notices,
              QStringList({QString::fromLatin1(kFtpMisconfigured) + "\n" + reason +
                           " Nothing was imported: the lift and shift data are unchanged."}));
    expectLiftAndShiftDataKept(m_client);
    const QString written = reasons.texts().join('\n');
    EXPECT_TRUE(
        written.contains(QStringLiteral("FTP server 127.0.0.1:%1: cannot list the folder: %2")
                             .arg(m_server.port())
                             .arg(c.refusal)))
        << written.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Listings, FtpServerListingBound,
    ::testing::Values(
        ListingBoundCase{"AsManyNamesAsAllowed", 20, 12, {20, 1 << 20}, nullptr},
        ListingBoundCase{"OneNameTooMany",
                         21,
                         12,
                         {20, 1 << 20},
                         "it holds more than 20 names, the most a listing may have"},
        ListingBoundCase{"TooManyBytes",
                         40,
                         200,
                         {1000, 4096},
                         "its listing is over 4096 bytes, the most a listing may take"},
        ListingBoundCase{"MoreThanTheDefaultNames",
                         100001,
                         12,
                         {},
                         "it holds more than 100000 names, the most a listing may have"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
