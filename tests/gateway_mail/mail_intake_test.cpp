#include "case_name.h"
#include "mail_intake.h"
#include "mail_settings.h"
#include "pause.h"
#include "pop3_test_server.h"
#include "program_dir_fixture.h"
#include "program_start.h"
#include "sorting_pass.h"
#include "staged_file.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

namespace tplus::gateway {
namespace {

using tplus::test::PrintTo;

using test::Pop3TestServer;
using test::rawMail;

const QByteArray kMarker = "**Dunmorel GPRS SMS Data**";
const QByteArray kReport = "GPRS0001+34600111222*0001_ABCDEFGvesk00123456 0102";
const QString kHeader =
    QStringLiteral("+CMGL: 1,\"REC UNREAD\",\"+34600111222\",,\"08/05/07,08:40:12+08\"");
const QString kText = QStringLiteral("vesk00123456 0102");

// Everything the program writes through Qt's message handler (standard
// error), with the mail category at its most talkative.
class CapturedMessages {
public:
    CapturedMessages() {
        s_text.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("gateway.mail.debug=true"));
        m_previous = qInstallMessageHandler(&CapturedMessages::handle);
    }
    ~CapturedMessages() {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    static QString text() { return s_text; }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        s_text += message + QLatin1Char('\n');
    }
    static inline QString s_text;
    QtMessageHandler m_previous = nullptr;
};

class MailIntakeTest : public testing::Test {
protected:
    explicit MailIntakeTest(bool tls = false) : m_server(tls) {}

    void SetUp() override {
        QDir(m_home.path()).mkdir(QStringLiteral("histo"));
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        m_mailbox = {m_server.hostAndPort(), m_server.user(), m_server.password()};
    }

    MailIntake makeIntake(QStringList trusted = {}) {
        MailIntake::Options options;
        options.sortedIdsPath = m_home.file(QStringLiteral("mail_sorted_ids.txt"));
        options.tls.trustedCertificateFiles = std::move(trusted);
        return MailIntake(options);
    }

    QStringList read(MailIntake& intake) {
        QStringList lines;
        intake.readMail(m_mailbox, lines);
        return lines;
    }

    QStringList subjectsOnServer() const {
        QStringList subjects;
        static const QRegularExpression subject(QStringLiteral("^Subject: (.*)\\r$"),
                                                QRegularExpression::MultilineOption);
        for (const QByteArray& raw : m_server.messages())
            subjects.append(subject.match(QString::fromLatin1(raw)).captured(1));
        return subjects;
    }

    QString readingLine() const { return QStringLiteral("Leyendo e-mail ") + m_mailbox.host; }

    test::ProgramDir m_home{false};
    Pop3TestServer m_server;
    MailStep::Mailbox m_mailbox;
};

TEST_F(MailIntakeTest, DataMailBecomesAnUnreadEntryAMessageFileAndLeavesTheServer) {
    m_server.addMessage(rawMail("Hola", "nothing to see\r\n"));
    m_server.addMessage(rawMail(kMarker, kReport + "\r\n\r\n-- \r\nsent by the repeater\r\n"));
    m_server.addMessage(rawMail("**dunmorel gprs sms data**", kReport));
    MailIntake intake = makeIntake();
    QStringList staged;
    intake.setStagingLineHandler([&](const QString& text) { staged.append(text); });

    const QStringList lines = read(intake);
    EXPECT_EQ(lines, QStringList({readingLine(), kHeader, kText}));
    EXPECT_EQ(staged, QStringList({QString::fromLatin1(kReport), QString()}));
    // Nothing is deleted before the listing was sorted.
    EXPECT_EQ(m_server.messages().size(), 3);

    // The lines travel the road of an SMS: the sorting pass makes a message file.
    setPauseFunction([](int) {});
    setProgramStarter([](const ProgramStartRequest&) { return true; });
    QList<QByteArray> listing;
    for (const QString& line : lines)
        listing.append(line.toLatin1());
    const SortingOutcome outcome = SortingPass(m_home.path(), QString()).run(listing);
    setPauseFunction({});
    setProgramStarter({});
    ASSERT_EQ(outcome.messageFiles.size(), 1);
    QFile file(outcome.messageFiles.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kHeader.toLatin1() + "\r\n" + kText.toLatin1() + "\r\n");

    intake.finishMail(true);
    EXPECT_EQ(subjectsOnServer(),
              QStringList({QStringLiteral("Hola"), QStringLiteral("**dunmorel gprs sms data**")}));
    // The next cycle sees only what is left, and leaves it there.
    EXPECT_EQ(read(intake), QStringList({readingLine()}));
    intake.finishMail(true);
    EXPECT_EQ(m_server.messages().size(), 2);
}

TEST_F(MailIntakeTest, StoppedSortingKeepsTheMailForTheNextCycle) {
    m_server.addMessage(rawMail(kMarker, kReport));
    MailIntake intake = makeIntake();
    EXPECT_EQ(read(intake), QStringList({readingLine(), kHeader, kText}));
    intake.finishMail(false);
    EXPECT_EQ(m_server.messages().size(), 1);
    EXPECT_EQ(read(intake), QStringList({readingLine(), kHeader, kText}));
    intake.finishMail(true);
    EXPECT_TRUE(m_server.messages().isEmpty());
}

TEST_F(MailIntakeTest, SortedMailWhoseDeletionFailedIsOnlyDeletedNextCycle) {
    m_server.addMessage(rawMail(kMarker, kReport));
    m_server.addMessage(rawMail(kMarker, "GPRS0002+34600999888*0001_ABCDEFGvesk2"));
    MailIntake intake = makeIntake();
    EXPECT_EQ(read(intake).size(), 5);
    // The line breaks while the listing is sorted: the deletion fails.
    m_server.breakSessions();
    intake.finishMail(true);
    EXPECT_EQ(m_server.messages().size(), 2) << m_server.log().toStdString();

    // A new mail arrives meanwhile; only it is listed, the sorted ones go.
    m_server.addMessage(rawMail(kMarker, "GPRS0003+34600777666*0001_ABCDEFGvesk3"));
    EXPECT_EQ(read(intake), QStringList({readingLine(),
                                         QStringLiteral("+CMGL: 1,\"REC UNREAD\",\"+34600777666\",,"
                                                        "\"08/05/07,08:40:12+08\""),
                                         QStringLiteral("vesk3")}));
    intake.finishMail(true);
    EXPECT_TRUE(m_server.messages().isEmpty());
    // Ids of mails gone from the server are not kept.
    QFile ids(m_home.file(QStringLiteral("mail_sorted_ids.txt")));
    ASSERT_TRUE(ids.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ids.readAll().trimmed().isEmpty());
}

// The gateway killed after a mail's file appeared, before the cycle's end:
// each mail was recorded as its file appeared, so the next gateway only
// deletes it; and a file recorded but still staged appears then, once.
TEST_F(MailIntakeTest, MailRecordedAsItsFileAppearsIsNeverSortedAgain) {
    m_server.addMessage(rawMail(kMarker, kReport));
    m_server.addMessage(rawMail(kMarker, "GPRS0002+34600999888*0001_ABCDEFGvesk2"));
    setPauseFunction([](int) {});
    setProgramStarter([](const ProgramStartRequest&) { return true; });
    {
        MailIntake killed = makeIntake();
        QList<QByteArray> listing;
        for (const QString& line : read(killed))
            listing.append(line.toLatin1());
        SortingPass pass(m_home.path(), QString());
        pass.setMailRecorder([&](const ListingEntry& entry, const QStringList& staged) {
            return killed.recordSorted(entry, staged);
        });
        ParsedListing parsed;
        parsed.entries = entriesOfLines(listing);
        EXPECT_EQ(pass.runListing(parsed).messageFiles.size(), 2);
        // No finishMail: the gateway is gone.
    }
    const QString staged = m_home.file(QStringLiteral("39000.vesk"));
    stageFile(staged, {"recorded, not yet visible"});
    QFile ids(m_home.file(QStringLiteral("mail_sorted_ids.txt")));
    ASSERT_TRUE(ids.open(QIODevice::ReadWrite | QIODevice::Append));
    ids.write("third-mail\t" + staged.toLocal8Bit() + "\r\n");
    ids.close();

    MailIntake next = makeIntake();
    EXPECT_EQ(read(next), QStringList({readingLine()}));
    next.finishMail(true);
    setPauseFunction({});
    setProgramStarter({});
    EXPECT_TRUE(m_server.messages().isEmpty());
    EXPECT_EQ(QDir(m_home.path()).entryList({"*.vesk"}, QDir::Files).size(), 3);
    EXPECT_FALSE(isStaged(staged));
}

struct EncodedCase {
    const char* name;
    QByteArray subject;
    QByteArray headers;
    QByteArray body;
};

class MailIntakeDecoding : public MailIntakeTest,
                           public testing::WithParamInterface<EncodedCase> {};

TEST_P(MailIntakeDecoding, BodyIsDecodedBeforeItIsCut) {
    m_server.addMessage(rawMail(GetParam().subject, GetParam().body, GetParam().headers));
    MailIntake intake = makeIntake();
    EXPECT_EQ(read(intake), QStringList({readingLine(), kHeader, kText}));
    intake.finishMail(true);
}

INSTANTIATE_TEST_SUITE_P(
    Mail, MailIntakeDecoding,
    testing::Values(
        EncodedCase{"QuotedPrintable", kMarker,
                    "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n"
                    "Content-Transfer-Encoding: quoted-printable\r\n",
                    "GPRS0001+34600111222*0001_ABCDEFGvesk00123456=20=\r\n0102\r\n"},
        EncodedCase{"Base64", kMarker,
                    "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n"
                    "Content-Transfer-Encoding: base64\r\n",
                    QByteArray(kReport + "\r\n").toBase64() + "\r\n"},
        EncodedCase{"EncodedSubject", "Re: =?UTF-8?B?" + kMarker.toBase64() + "?=", "", kReport},
        EncodedCase{"MultipartTakesThePlainText", kMarker,
                    "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"b1\"\r\n",
                    "--b1\r\nContent-Type: text/html\r\n\r\n<p>html</p>\r\n--b1\r\n"
                    "Content-Type: text/plain\r\n\r\n" +
                        kReport + "\r\n--b1--\r\n"},
        EncodedCase{"SinglePartOfAnotherTypeIsReadAsItStands", kMarker,
                    "MIME-Version: 1.0\r\nContent-Type: application/octet-stream\r\n"
                    "Content-Transfer-Encoding: base64\r\n",
                    QByteArray(kReport + "\r\n").toBase64() + "\r\n"}),
    [](const testing::TestParamInfo<EncodedCase>& info) { return std::string(info.param.name); });

TEST_F(MailIntakeTest, OddBodiesGiveTheirEmptyNumberOrText) {
    m_server.addMessage(rawMail(kMarker, "\r\nGPRS0001+34600111222*0001_ABCDEFGvesk1\r\n"));
    m_server.addMessage(rawMail(kMarker, "GPRS0001"));
    m_server.addMessage(rawMail(kMarker, "GPRS0001+34600111222 vesk00123456"));
    MailIntake intake = makeIntake();
    const QString empty = QStringLiteral("+CMGL: 1,\"REC UNREAD\",\"\",,\"08/05/07,08:40:12+08\"");
    EXPECT_EQ(read(intake), QStringList({readingLine(), empty, QString(), empty, QString(), empty,
                                         QStringLiteral("11222 vesk00123456")}));
    intake.finishMail(true);
    EXPECT_TRUE(m_server.messages().isEmpty());
}

TEST_F(MailIntakeTest, MultipartDataMailWithoutPlainTextStaysOnTheServer) {
    m_server.addMessage(rawMail(
        kMarker, "--b1\r\nContent-Type: text/html\r\n\r\n<p>" + kReport + "</p>\r\n--b1--\r\n",
        "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"b1\"\r\n"));
    MailIntake intake = makeIntake();
    EXPECT_EQ(read(intake), QStringList({readingLine()}));
    intake.finishMail(true);
    EXPECT_EQ(m_server.messages().size(), 1);
}

TEST_F(MailIntakeTest, EmptyHostDoesNothing) {
    m_server.addMessage(rawMail(kMarker, kReport));
    MailIntake intake = makeIntake();
    m_mailbox.host.clear();
    EXPECT_TRUE(read(intake).isEmpty());
    intake.finishMail(true);
    EXPECT_EQ(m_server.messages().size(), 1);
    EXPECT_FALSE(m_server.log().contains(QStringLiteral("Login")));
}

// Each test has a server of its own, so a failed login slows no other test.
TEST_F(MailIntakeTest, RefusedLoginGivesTheFailureLineWithoutThePassword) {
    m_server.addMessage(rawMail(kMarker, kReport));
    CapturedMessages captured;
    MailIntake intake = makeIntake();
    m_mailbox.password = QStringLiteral("Wrong-9931-heron");
    const QStringList lines = read(intake);
    intake.finishMail(true);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), readingLine());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Fallo en conexión servidor: \\d\\d/\\d\\d/\\d{4} "
                                          "\\d\\d:\\d\\d:\\d\\d$"))
            .match(lines.at(1))
            .hasMatch())
        << lines.at(1).toStdString();
    EXPECT_EQ(m_server.messages().size(), 1);
    EXPECT_FALSE(captured.text().isEmpty()); // the failure is told on standard error
    EXPECT_TRUE(captured.text().contains(QStringLiteral("login refused")))
        << captured.text().toStdString();
    EXPECT_FALSE(captured.text().contains(m_mailbox.password)) << captured.text().toStdString();
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(m_mailbox.password));
}

TEST(MailPop3Client, HostLineMayCarryThePort) {
    struct {
        const char* line;
        const char* host;
        int port;
    } const cases[] = {{"mail.example.org", "mail.example.org", 110},
                       {"127.0.0.1:2110", "127.0.0.1", 2110},
                       {"mail.example.org:995", "mail.example.org", 995}};
    for (const auto& c : cases) {
        QString host;
        int port = 0;
        MailPop3Client::splitHostAndPort(QString::fromLatin1(c.line), host, port);
        EXPECT_EQ(host.toStdString(), c.host) << c.line;
        EXPECT_EQ(port, c.port) << c.line;
    }
}

TEST(MailIntakeDown, ServerThatIsDownGivesTheFailureLine) {
    test::ProgramDir home(false);
    CapturedMessages captured;
    MailIntake::Options options;
    options.sortedIdsPath = home.file(QStringLiteral("ids.txt"));
    MailIntake intake(options);
    const MailStep::Mailbox mailbox{
        QStringLiteral("127.0.0.1:%1").arg(Pop3TestServer::unusedPort()), QStringLiteral("ana"),
        QStringLiteral("Pw-0042-plover")};
    QStringList lines{QStringLiteral("earlier line")};
    intake.readMail(mailbox, lines);
    intake.finishMail(true);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1), QStringLiteral("Leyendo e-mail ") + mailbox.host);
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("Fallo en conexión servidor: ")));
    EXPECT_FALSE(captured.text().contains(mailbox.password));
    EXPECT_TRUE(captured.text().contains(QStringLiteral("server unreachable")))
        << captured.text().toStdString();
}

TEST(MailIntakeHung, ServerThatNeverSpeaksIsGivenUpAtTheTimeoutWhileEventsGoOn) {
    test::ProgramDir home(false);
    home.writeLines(QStringLiteral("mail.ini"),
                    {QStringLiteral("# the whole exchange"), QStringLiteral("timeout = 2")});
    QTcpServer silent; // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    CapturedMessages captured;
    MailIntake::Options options;
    options.sortedIdsPath = home.file(QStringLiteral("ids.txt"));
    MailIntake intake(options);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    QStringList lines;
    intake.readMail({QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()), QStringLiteral("ana"),
                     QStringLiteral("Pw-0042-plover")},
                    lines);
    timer.stop();
    intake.finishMail(true);
    EXPECT_TRUE(silent.hasPendingConnections() || silent.nextPendingConnection());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("Fallo en conexión servidor: ")));
    EXPECT_TRUE(captured.text().contains(QStringLiteral("no answer in time")))
        << captured.text().toStdString();
    EXPECT_GT(ticks, 10) << "the thread went on with its events during the exchange";
}

TEST(MailSettingsFile, ValuesAndTheProblemsThatNameFileLineAndValue) {
    test::ProgramDir home(false);
    home.writeLines(QStringLiteral("ca.pem"), {QStringLiteral("-----BEGIN CERTIFICATE-----")});
    home.writeLines(QStringLiteral("mail.ini"),
                    {QStringLiteral("timeout = 15"), QStringLiteral("certificate = ca.pem"),
                     QStringLiteral("fingerprint = AB:") + QStringLiteral("0f").repeated(31) +
                         QStringLiteral("1"),
                     QStringLiteral("timeout = soon"), QStringLiteral("colour = blue")});
    const MailSettings settings = loadMailSettings(home.file(QStringLiteral("mail.ini")));
    EXPECT_EQ(settings.exchangeSeconds, 15);
    EXPECT_EQ(settings.certificateFile, home.file(QStringLiteral("ca.pem")));
    EXPECT_TRUE(settings.certificateSha256.isEmpty()) << "63 digits are no SHA-256";
    ASSERT_EQ(settings.problems.size(), 3) << settings.problems.join("|").toStdString();
    EXPECT_TRUE(settings.problems[0].contains(QStringLiteral("mail.ini line 3")));
    EXPECT_TRUE(settings.problems[1].contains(QStringLiteral("line 4")));
    EXPECT_TRUE(settings.problems[1].contains(QStringLiteral("\"timeout = soon\"")));
    EXPECT_TRUE(settings.problems[2].contains(QStringLiteral("unknown setting")));
    EXPECT_EQ(loadMailSettings(home.file(QStringLiteral("none.ini"))).exchangeSeconds, 60);
}

class MailIntakeTls : public MailIntakeTest {
protected:
    MailIntakeTls() : MailIntakeTest(true) {}
};

TEST_F(MailIntakeTls, UsesStlsWhenOfferedAndVerifiesTheCertificate) {
    m_server.addMessage(rawMail(kMarker, kReport));
    {
        // The system trust store does not know the test's own certificate.
        MailIntake untrusting = makeIntake();
        const QStringList lines = read(untrusting);
        untrusting.finishMail(true);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("Fallo en conexión servidor: ")));
        EXPECT_EQ(m_server.messages().size(), 1);
        // It did not fall back to a login in the clear either.
        EXPECT_FALSE(m_server.log().contains(QStringLiteral("Login:")));
    }
    MailIntake intake = makeIntake({m_server.certificatePath()});
    EXPECT_EQ(read(intake), QStringList({readingLine(), kHeader, kText}));
    intake.finishMail(true);
    EXPECT_TRUE(m_server.messages().isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Login: user=<ana>, method=PLAIN,.*, TLS,"))
                    .match(m_server.log())
                    .hasMatch())
        << m_server.log().toStdString();
}

// The SHA-256 fingerprint as an operator gets it from openssl.
QString fingerprintOf(const QString& certificate) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("x509"), QStringLiteral("-in"), certificate,
                   QStringLiteral("-noout"), QStringLiteral("-fingerprint"),
                   QStringLiteral("-sha256")});
    openssl.waitForFinished(10000);
    const QString out = QString::fromLatin1(openssl.readAllStandardOutput()).trimmed();
    return out.mid(out.indexOf(QLatin1Char('=')) + 1);
}

TEST_F(MailIntakeTls, TrustsTheCertificateTheOperatorNamesAndRefusesAnother) {
    m_server.addMessage(rawMail(kMarker, kReport));
    const QString pinned = fingerprintOf(m_server.certificatePath());
    ASSERT_EQ(pinned.size(), 95) << pinned.toStdString();
    QString other = pinned;
    other[0] = other[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    struct Case {
        QStringList mailIni;
        bool trusted;
    } const cases[] = {
        {{QStringLiteral("fingerprint = ") + other}, false},
        {{QStringLiteral("fingerprint = ") + pinned}, true},
    };
    for (const Case& c : cases) {
        m_home.writeLines(QStringLiteral("mail.ini"), c.mailIni);
        CapturedMessages captured;
        MailIntake intake = makeIntake();
        const QStringList lines = read(intake);
        intake.finishMail(true);
        if (c.trusted) {
            EXPECT_EQ(lines, QStringList({readingLine(), kHeader, kText}));
            EXPECT_TRUE(m_server.messages().isEmpty());
        } else {
            ASSERT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("Fallo en conexión servidor: ")));
            EXPECT_TRUE(captured.text().contains(QStringLiteral("certificate not trusted")))
                << captured.text().toStdString();
            EXPECT_EQ(m_server.messages().size(), 1);
        }
    }
    // A certificate file named in mail.ini is trusted too.
    m_server.addMessage(rawMail(kMarker, kReport));
    m_home.writeLines(QStringLiteral("mail.ini"),
                      {QStringLiteral("certificate = ") + m_server.certificatePath()});
    MailIntake intake = makeIntake();
    EXPECT_EQ(read(intake), QStringList({readingLine(), kHeader, kText}));
    intake.finishMail(true);
    EXPECT_TRUE(m_server.messages().isEmpty());
}

} // namespace
} // namespace tplus::gateway
