#include "case_name.h"
#include "error_hub.h"
#include "expected_problems.h"
#include "modem_simulator.h"
#include "outbox_sender.h"
#include "pause.h"
#include "program_dir_fixture.h"
#include "qt_serial_port.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tplus::gateway {
namespace {

using tplus::test::PrintTo;

using tools::ModemSimulator;

const QList<int> kPausesPerMessage{1000, 1000, 1000, 1000, 3000};

QList<QByteArray> commandsFor(const QList<QByteArray>& numbers) {
    QList<QByteArray> commands;
    for (const QByteArray& number : numbers)
        commands << "at+csmp=17,169,0,0"
                 << "at+cmgf=1"
                 << "at+cmgs=\"" + number + "\"";
    return commands;
}

// The outbox of a temporary program directory sent through Qt SerialPort to
// the modem simulator on a pseudo-terminal; the fixed pauses are recorded.
class OutboxSend : public testing::Test {
protected:
    void SetUp() override {
        QDir(m_home.path()).mkdir(QStringLiteral("outbox"));
        setPauseFunction([this](int ms) { m_pauses.append(ms); });
        setErrorHandler([this](const QString& text) { m_errors.append(text); });
        m_sender.setTiming({2000});
        m_settings.waits.confirmationMs = 2000;
        QObject::connect(&m_line, &ModemLine::received,
                         [this](const QByteArray& bytes) { m_replies += bytes; });
    }
    void TearDown() override {
        setPauseFunction({});
        setErrorHandler({});
    }

    void startModem(const QStringList& options = {},
                    const QList<ModemSimulator::StoreEntry>& store = {}) {
        ASSERT_TRUE(m_modem.start(store, options)) << m_modem.errorString().toStdString();
        m_settings.serial.portName = m_modem.devicePath();
    }

    void writeOutbox(const QString& name, const QByteArray& content) const {
        QFile file(m_home.file(QStringLiteral("outbox/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray outboxFile(const QString& name) const {
        QFile file(m_home.file(QStringLiteral("outbox/") + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList outboxNames() const {
        return QDir(m_home.file(QStringLiteral("outbox")))
            .entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    void send() {
        m_sender.refreshOutbox();
        m_sender.sendOutbox();
    }

    test::ProgramDir m_home{false};
    test::ExpectedProblems m_lineRefusals{test::pseudoTerminalLineRefusals()};
    ModemSimulator m_modem{m_home.file(QStringLiteral("modem"))};
    GatewaySettings m_settings;
    ModemLine m_line{QtSerialPort::factory()};
    OutboxSender m_sender{m_line, [this] { return m_settings; }};
    QList<int> m_pauses;
    QStringList m_errors;
    QByteArray m_replies;
};

TEST_F(OutboxSend, FileOfThreeLinesSendsThreeMessagesWithTheExactCommandsInOrder) {
    startModem();
    writeOutbox(QStringLiteral("sms1.txt"),
                "600111222;Hola uno\r\n600333444;dos;con;puntos\r\n600555666;tres\r\n");
    send();
    EXPECT_EQ(m_modem.logged("cmd"), commandsFor({"600111222", "600333444", "600555666"}));
    EXPECT_EQ(m_modem.logged("body"),
              (QList<QByteArray>{"Hola uno\x1A", "dos;con;puntos\x1A", "tres\x1A"}));
    EXPECT_EQ(m_pauses, kPausesPerMessage + kPausesPerMessage + kPausesPerMessage);
    EXPECT_TRUE(outboxNames().isEmpty());
    EXPECT_TRUE(m_sender.list().isEmpty());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
    // The modem's answers go on to the line's listeners (the modem listing).
    EXPECT_TRUE(m_replies.contains("+CMGS: 3")) << m_replies.toStdString();
}

TEST_F(OutboxSend, LinesAreSplitAtTheFirstSemicolonOnly) {
    startModem();
    // An empty line and a line without ";" go with an empty number; a lone LF
    // ends a line too.
    writeOutbox(QStringLiteral("mixed"), "600111222;a;b\n\r\nsin numero\r\n");
    send();
    EXPECT_EQ(m_modem.logged("cmd"), commandsFor({"600111222", "", ""}));
    EXPECT_EQ(m_modem.logged("body"), (QList<QByteArray>{"a;b\x1A", "\x1A", "sin numero\x1A"}));
    EXPECT_TRUE(outboxNames().isEmpty());
}

TEST_F(OutboxSend, FilesGoInNameOrderAndUnfinishedOnesWait) {
    startModem();
    writeOutbox(QStringLiteral("b.txt"), "2;second\r\n");
    writeOutbox(QStringLiteral("C.txt"), "3;third\r\n");
    writeOutbox(QStringLiteral("A.txt"), "1;first\r\n");
    writeOutbox(QStringLiteral(".d.txt"), "4;being written\r\n");
    writeOutbox(QStringLiteral("e.TMP"), "5;being written\r\n");
    QDir(m_home.path()).mkdir(QStringLiteral("outbox/f-folder"));
    m_sender.refreshOutbox();
    EXPECT_EQ(m_sender.list(), (QStringList{"A.txt", "b.txt", "C.txt"}));
    m_sender.sendOutbox();
    EXPECT_EQ(m_modem.logged("body"), (QList<QByteArray>{"first\x1A", "second\x1A", "third\x1A"}));
    EXPECT_EQ(outboxNames(), (QStringList{".d.txt", "e.TMP"}));
}

TEST_F(OutboxSend, RefusedMessageAloneStaysAndIsNotRepeatedWithTheOthers) {
    startModem({QStringLiteral("--refuse-sms"), QStringLiteral("2")});
    writeOutbox(QStringLiteral("sms.txt"), "1;uno\r\n2;dos\r\n3;tres\r\n");
    writeOutbox(QStringLiteral("tail.txt"), "4;cuatro\r\n");
    send();
    EXPECT_EQ(m_modem.logged("body"),
              (QList<QByteArray>{"uno\x1A", "dos\x1A", "tres\x1A", "cuatro\x1A"}));
    // The refused line waits in the file's claimed name; a new sms.txt
    // would be a file of its own.
    EXPECT_EQ(outboxFile(QStringLiteral(".sending.sms.txt")), "2;dos\r\n");
    EXPECT_EQ(outboxNames(), QStringList{".sending.sms.txt"});

    // The next send carries only the refused line, which now goes.
    send();
    EXPECT_EQ(m_modem.logged("body").mid(4), QList<QByteArray>{"dos\x1A"});
    EXPECT_TRUE(outboxNames().isEmpty());
}

TEST_F(OutboxSend, LineRefusedThreeSendsInARowMovesToTheFailedFolder) {
    startModem({QStringLiteral("--refuse-number"), QStringLiteral("999")});
    writeOutbox(QStringLiteral("sms.txt"), "999;mal numero\r\n600;bien\r\n");
    for (int sendNumber = 1; sendNumber <= 2; ++sendNumber) {
        send();
        EXPECT_EQ(outboxFile(QStringLiteral(".sending.sms.txt")), "999;mal numero\r\n")
            << sendNumber;
        EXPECT_FALSE(QDir(m_home.file(QStringLiteral("failed"))).exists());
    }
    send();
    EXPECT_TRUE(outboxNames().isEmpty());
    const QStringList failed = QDir(m_home.file(QStringLiteral("failed"))).entryList(QDir::Files);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().startsWith(QStringLiteral("sms.txt-")));
    QFile file(m_home.file(QStringLiteral("failed/") + failed.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.startsWith("999;mal numero\r\n")) << content.toStdString();
    EXPECT_TRUE(content.contains("\r\nERROR\r\n")) << content.toStdString();
    // The good line went once, the bad one three times.
    EXPECT_EQ(m_modem.logged("body"), (QList<QByteArray>{"mal numero\x1A", "bien\x1A",
                                                         "mal numero\x1A", "mal numero\x1A"}));
}

TEST_F(OutboxSend, LineThatWouldSmuggleACommandIsMovedToTheFailedFolderUnsent) {
    startModem({}, {{1, "REC UNREAD", "+34600111222", "08/05/07,08:40:12+08", "vesk1"}});
    // A Ctrl-Z ends the text early and a CR ends the destination command
    // early: the rest would reach the modem as a command wiping its storage.
    writeOutbox(QStringLiteral("sms.txt"), "600;hola\x1A"
                                           "at+cmgd=1,4\rfin\r\n"
                                           "60\rat+cmgd=1,4;dos\r\n"
                                           "700;tres\r\n");
    send();
    EXPECT_EQ(m_modem.logged("cmd"), commandsFor({"700"}));
    EXPECT_EQ(m_modem.logged("body"), QList<QByteArray>{"tres\x1A"});
    EXPECT_EQ(m_modem.store().size(), 1);
    EXPECT_TRUE(outboxNames().isEmpty());
    QByteArray failed;
    for (const QString& name :
         QDir(m_home.file(QStringLiteral("failed"))).entryList(QDir::Files, QDir::Name)) {
        QFile file(m_home.file(QStringLiteral("failed/") + name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        failed += file.readAll();
    }
    EXPECT_TRUE(failed.contains("600;hola\x1A"
                                "at+cmgd=1,4\rfin\r\n"))
        << failed.toStdString();
    EXPECT_TRUE(failed.contains("60\rat+cmgd=1,4;dos\r\n")) << failed.toStdString();
}

TEST_F(OutboxSend, ModemWithoutPromptGetsEscapeAndNoCommandAsText) {
    startModem({QStringLiteral("--silent")});
    writeOutbox(QStringLiteral("a.txt"), "1;uno\r\n2;dos\r\n");
    writeOutbox(QStringLiteral("b.txt"), "3;tres\r\n");
    send();
    // The simulator logs the ESC when it reads it, which a loaded machine
    // may delay past the end of the send.
    EXPECT_TRUE(test::waitUntil([&] { return !m_modem.logged("body").isEmpty(); }, 20000));
    // The pending message was cancelled; nothing else was taken as its text.
    EXPECT_EQ(m_modem.logged("body"), QList<QByteArray>{"\x1B"});
    EXPECT_EQ(m_modem.logged("cmd"), commandsFor({"1"}));
    EXPECT_EQ(outboxFile(QStringLiteral(".sending.a.txt")), "1;uno\r\n2;dos\r\n");
    EXPECT_EQ(outboxFile(QStringLiteral("b.txt")), "3;tres\r\n") << "not claimed yet";
    // The send stopped: the list stays for the next send.
    EXPECT_EQ(m_sender.list(), (QStringList{"a.txt", "b.txt"}));
}

TEST_F(OutboxSend, LineDroppedBeforeTheConfirmationKeepsTheMessage) {
    startModem({QStringLiteral("--drop-after"), QStringLiteral("6")});
    writeOutbox(QStringLiteral("a.txt"), "1;uno\r\n2;dos\r\n3;tres\r\n");
    send();
    // The first went; the modem went away at the second's destination.
    EXPECT_EQ(m_modem.logged("body"), QList<QByteArray>{"uno\x1A"});
    EXPECT_EQ(outboxFile(QStringLiteral(".sending.a.txt")), "2;dos\r\n3;tres\r\n");
}

TEST_F(OutboxSend, Com0LeavesEveryFileInPlaceAndReportsThePort) {
    m_settings.serial.portName = QStringLiteral("COM0");
    writeOutbox(QStringLiteral("a.txt"), "1;uno\r\n");
    writeOutbox(QStringLiteral("b.txt"), "2;dos\r\n");
    for (int cycle = 0; cycle < 2; ++cycle)
        send();
    EXPECT_EQ(outboxFile(QStringLiteral("a.txt")), "1;uno\r\n");
    EXPECT_EQ(outboxFile(QStringLiteral("b.txt")), "2;dos\r\n");
    ASSERT_EQ(m_errors.size(), 2);
    EXPECT_TRUE(m_errors.first().contains(QStringLiteral("COM0")))
        << m_errors.first().toStdString();
    EXPECT_EQ(m_sender.list(), (QStringList{"a.txt", "b.txt"}));
}

TEST_F(OutboxSend, PortThatCannotBeOpenedNamesTheDevice) {
    m_settings.serial.portName = m_home.file(QStringLiteral("no-such-tty"));
    writeOutbox(QStringLiteral("a.txt"), "1;uno\r\n");
    send();
    EXPECT_EQ(outboxFile(QStringLiteral(".sending.a.txt")), "1;uno\r\n");
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors.first().contains(m_settings.serial.portName))
        << m_errors.first().toStdString();
}

TEST_F(OutboxSend, ListIsEmptyAfterASendUntilItsNextRefresh) {
    startModem();
    writeOutbox(QStringLiteral("a.txt"), "1;uno\r\n");
    send();
    writeOutbox(QStringLiteral("b.txt"), "2;dos\r\n");
    m_sender.sendOutbox(); // "Envio SMS" without a refresh sends nothing
    EXPECT_EQ(m_modem.logged("body"), QList<QByteArray>{"uno\x1A"});
    send();
    EXPECT_EQ(m_modem.logged("body"), (QList<QByteArray>{"uno\x1A", "dos\x1A"}));
}

TEST_F(OutboxSend, TextReachesTheModemInTheGsmAlphabet) {
    startModem();
    writeOutbox(QStringLiteral("a.txt"), "600111222;Fuga \x80 5 @ Espa\xF1\x61 {2}_\r\n");
    send();
    EXPECT_EQ(m_modem.logged("body"),
              QList<QByteArray>{QByteArray("Fuga \x1B\x65 5 \x00 Espa\x7D\x61 \x1B\x28"
                                           "2\x1B\x29\x11\x1A",
                                           26)});
    EXPECT_TRUE(outboxNames().isEmpty()) << "confirmed";
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

struct LateConfirmation {
    const char* name;
    int confirmationDelayMs; // the modem's
    int confirmationWaitMs;  // the gateway's
    bool inTime;
};

class OutboxLateConfirmation : public OutboxSend,
                               public testing::WithParamInterface<LateConfirmation> {};

// A modem that confirms late: within the wait the line counts as sent, past
// it the line may have gone out and moves to the failed folder. Either way
// it is transmitted once only, however many sends follow.
TEST_P(OutboxLateConfirmation, LineIsTransmittedOnceOnly) {
    const LateConfirmation c = GetParam();
    startModem({QStringLiteral("--cmgs-delay"), QString::number(c.confirmationDelayMs)});
    m_settings.waits.confirmationMs = c.confirmationWaitMs;
    writeOutbox(QStringLiteral("a.txt"), "600111222;fuga\r\n600333444;sigue\r\n");
    send();
    const QString failedFolder = m_home.file(QStringLiteral("failed"));
    if (c.inTime) {
        EXPECT_FALSE(QDir(failedFolder).exists());
        EXPECT_TRUE(outboxNames().isEmpty());
    } else {
        const QStringList failed = QDir(failedFolder).entryList(QDir::Files);
        ASSERT_EQ(failed.size(), 1);
        QFile file(QDir(failedFolder).filePath(failed.first()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(
            file.readAll().startsWith("600111222;fuga\r\nnot confirmed, may have been sent\r\n"));
        EXPECT_EQ(outboxFile(QStringLiteral(".sending.a.txt")), "600333444;sigue\r\n")
            << "the rest waits for the next send";
        // The late confirmation comes while the gateway is not listening.
        ASSERT_TRUE(m_modem.waitFor(
            [](const QList<ModemSimulator::LogEntry>& log) {
                for (const auto& entry : log)
                    if (entry.kind == "event" && entry.text == "confirmed 1")
                        return true;
                return false;
            },
            10000));
        m_modem.control(QStringLiteral("cmgs-delay 0"));
    }
    for (int next = 0; next < 3; ++next)
        send();
    EXPECT_EQ(m_modem.logged("body"), (QList<QByteArray>{"fuga\x1A", "sigue\x1A"}));
    EXPECT_TRUE(outboxNames().isEmpty());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Waits, OutboxLateConfirmation,
                         testing::Values(LateConfirmation{"WithinTheWait", 700, 5000, true},
                                         LateConfirmation{"PastTheWait", 1500, 200, false}),
                         [](const testing::TestParamInfo<LateConfirmation>& info) {
                             return std::string(info.param.name);
                         });

TEST(OutboxQueue, MissingFolderIsAnEmptyOutbox) {
    test::ProgramDir home(false);
    EXPECT_TRUE(OutboxQueue().listFiles().isEmpty());
    EXPECT_EQ(OutboxQueue().folder(), home.file(QStringLiteral("outbox")));
    EXPECT_EQ(OutboxQueue().failedFolder(), home.file(QStringLiteral("failed")));
}

} // namespace
} // namespace tplus::gateway
