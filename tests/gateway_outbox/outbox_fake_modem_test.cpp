#include "error_hub.h"
#include "io_error.h"
#include "outbox_sender.h"
#include "pause.h"
#include "program_dir_fixture.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>

#include <gtest/gtest.h>

namespace tplus::gateway {
namespace {

// A modem that answers at once and whose line fails after a number of writes.
// Messages to 999 are taken and never confirmed, to 998 cancelled ("OK" with
// no reference); to 997 the text is echoed at once and confirmed later.
class FailingModemPort : public SerialPort {
public:
    explicit FailingModemPort(int* writesLeft, QObject* parent,
                              std::function<void(const QByteArray&)> onWrite = {})
        : SerialPort(parent), m_writesLeft(writesLeft), m_onWrite(std::move(onWrite)) {}
    bool open(const SerialSettings&) override { return m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    QString errorString() const override { return m_error; }
    bool write(const QByteArray& bytes) override {
        if ((*m_writesLeft)-- <= 0) {
            m_error = QStringLiteral("Cannot write to port /dev/ttyFAKE: Input/output error");
            return false;
        }
        if (m_onWrite)
            m_onWrite(bytes);
        QByteArray answer = "\r\nOK\r\n";
        if (bytes.startsWith("at+cmgs=")) {
            answer = "\r\n> ";
            m_number = bytes.mid(9, 3);
        } else if (bytes.endsWith('\x1A')) {
            if (m_number == "999")
                return true;
            answer = m_number == "998" ? "\r\nOK\r\n" : "\r\n+CMGS: 7\r\n\r\nOK\r\n";
            if (m_number == "997") {
                const QByteArray echo = bytes.chopped(1);
                QTimer::singleShot(0, this, [this, echo] { emit received(echo); });
                QTimer::singleShot(50, this, [this, answer] { emit received(answer); });
                return true;
            }
        }
        QTimer::singleShot(0, this, [this, answer] { emit received(answer); });
        return true;
    }

private:
    int* m_writesLeft;
    std::function<void(const QByteArray&)> m_onWrite;
    QByteArray m_number;
    bool m_open = false;
    QString m_error;
};

// A program directory with its outbox folder, the pauses skipped, and a sender
// whose modem is the fake above on "/dev/ttyFAKE".
class OutboxFakeModem : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(m_home.path()).mkdir(QStringLiteral("outbox"));
        setPauseFunction([](int) {});
    }
    void TearDown() override {
        setErrorHandler({});
        setPauseFunction({});
    }

    // The line fails after writesLeft writes; onWrite sees every write it takes.
    OutboxSender& makeSender(int writesLeft, std::function<void(const QByteArray&)> onWrite = {}) {
        m_writesLeft = writesLeft;
        m_settings.serial.portName = QStringLiteral("/dev/ttyFAKE");
        m_sender.reset();
        m_line = std::make_unique<ModemLine>([this, onWrite](QObject* parent) {
            return std::make_unique<FailingModemPort>(&m_writesLeft, parent, onWrite);
        });
        m_sender = std::make_unique<OutboxSender>(*m_line, [this] { return m_settings; });
        return *m_sender;
    }

    test::ProgramDir m_home{false};
    int m_writesLeft = 0;
    GatewaySettings m_settings;
    std::unique_ptr<ModemLine> m_line;
    std::unique_ptr<OutboxSender> m_sender;
};

TEST_F(OutboxFakeModem, WriteFailureKeepsOnlyTheLinesNotYetAccepted) {
    m_home.writeLines(QStringLiteral("outbox/a.txt"), {"1;uno", "2;dos", "3;tres"});
    m_home.writeLines(QStringLiteral("outbox/b.txt"), {"4;cuatro"});
    QStringList errors;
    setErrorHandler([&](const QString& text) { errors.append(text); });
    // The first message's four writes and the second's first.
    OutboxSender& sender = makeSender(5);
    sender.refreshOutbox();
    sender.sendOutbox();
    setErrorHandler({});

    QFile a(m_home.file(QStringLiteral("outbox/.sending.a.txt")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "2;dos\r\n3;tres\r\n");
    EXPECT_TRUE(QFile::exists(m_home.file(QStringLiteral("outbox/b.txt"))));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("/dev/ttyFAKE")));
    EXPECT_EQ(sender.list(), (QStringList{"a.txt", "b.txt"}));
}

QByteArray fileContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Each accepted line leaves its file at once: a send cut short by the end of
// the program never sends it a second time.
TEST_F(OutboxFakeModem, AcceptedLineLeavesItsFileBeforeTheNextGoes) {
    m_home.writeLines(QStringLiteral("outbox/a.txt"), {"1;uno", "2;dos", "3;tres"});
    const QString path = m_home.file(QStringLiteral("outbox/.sending.a.txt"));
    QList<QByteArray> fileAtDestination;
    OutboxSender& sender = makeSender(100, [&](const QByteArray& bytes) {
        if (bytes.startsWith("at+cmgs="))
            fileAtDestination.append(fileContent(path));
    });
    sender.refreshOutbox();
    sender.sendOutbox();
    EXPECT_EQ(fileAtDestination, (QList<QByteArray>{"1;uno\r\n2;dos\r\n3;tres\r\n",
                                                    "2;dos\r\n3;tres\r\n", "3;tres\r\n"}));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(m_home.file(QStringLiteral("outbox"))).isEmpty(QDir::Files | QDir::Hidden));
}

// The lines of the analyzer's leak alert files are counted apart, for the
// gateway's status.
TEST_F(OutboxFakeModem, LeakAlertLinesAreCountedAmongTheSent) {
    m_home.writeLines(QStringLiteral("outbox/leak-alert-3.txt"), {"1;LEAK R1", "2;LEAK R1"});
    m_home.writeLines(QStringLiteral("outbox/other.txt"), {"3;hola"});
    OutboxSender& sender = makeSender(100);
    sender.refreshOutbox();
    sender.sendOutbox();
    EXPECT_EQ(sender.lastCounts().sent, 3);
    EXPECT_EQ(sender.lastCounts().alertsSent, 2);
}

// A line the modem takes but never confirms may have gone out: it is never
// sent again but moves to the failed folder, marked so; the rest of the file
// waits for the next send, so that a late confirmation is not taken for it.
TEST_F(OutboxFakeModem, LineTakenButNeverConfirmedGoesOutOnceAndToTheFailedFolder) {
    m_home.writeLines(QStringLiteral("outbox/a.txt"), {"999;sin respuesta", "600;bien"});
    const QString path = m_home.file(QStringLiteral("outbox/.sending.a.txt"));
    QList<QByteArray> bodies;
    OutboxSender& sender = makeSender(1000, [&](const QByteArray& bytes) {
        if (bytes.endsWith('\x1A'))
            bodies.append(bytes);
    });
    sender.setTiming({50});
    m_settings.waits.confirmationMs = 50;
    sender.refreshOutbox();
    sender.sendOutbox();
    EXPECT_EQ(fileContent(path), "600;bien\r\n");
    EXPECT_EQ(sender.list(), QStringList{"a.txt"}) << "the send stopped";
    const QStringList failed = QDir(m_home.file(QStringLiteral("failed"))).entryList(QDir::Files);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().startsWith(QStringLiteral("a.txt-")));
    EXPECT_TRUE(fileContent(m_home.file(QStringLiteral("failed/") + failed.first()))
                    .startsWith("999;sin respuesta\r\nnot confirmed, may have been sent\r\n"));
    for (int send = 2; send <= 3; ++send) {
        sender.refreshOutbox();
        EXPECT_EQ(sender.list(), send == 2 ? QStringList{".sending.a.txt"} : QStringList{});
        sender.sendOutbox();
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(bodies, (QList<QByteArray>{"sin respuesta\x1A", "bien\x1A"}));
}

// A listed file that is there but cannot be read is told, and stays.
TEST_F(OutboxFakeModem, UnreadableFileIsReportedAndTheOthersGo) {
    m_home.writeLines(QStringLiteral("outbox/a.txt"), {"1;uno"});
    m_home.writeLines(QStringLiteral("outbox/b.txt"), {"2;dos"});
    m_home.writeLines(QStringLiteral("outbox/c.txt"), {"3;tres"});
    QStringList errors;
    setErrorHandler([&](const QString& text) { errors.append(text); });
    OutboxSender& sender = makeSender(100);
    sender.refreshOutbox();
    // After the list was taken: a.txt becomes something that cannot be read
    // as a file, b.txt is gone.
    ASSERT_TRUE(QFile::remove(m_home.file(QStringLiteral("outbox/a.txt"))));
    ASSERT_TRUE(QDir(m_home.path()).mkdir(QStringLiteral("outbox/a.txt")));
    ASSERT_TRUE(QFile::remove(m_home.file(QStringLiteral("outbox/b.txt"))));
    sender.sendOutbox();
    setErrorHandler({});
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.first().contains(m_home.file(QStringLiteral("outbox/a.txt"))))
        << errors.first().toStdString();
    EXPECT_FALSE(QFile::exists(m_home.file(QStringLiteral("outbox/c.txt"))));
}

// A producer that writes its file under a temporary name and renames it onto
// the name of a file being sent makes a new file: the sender works on its
// claimed copy, and both files' lines go, each once.
TEST_F(OutboxFakeModem, FileRenamedOntoOneBeingSentIsANewFileSentNext) {
    m_home.writeLines(QStringLiteral("outbox/alerts.txt"), {"1;uno", "2;dos"});
    QList<QByteArray> bodies;
    OutboxSender& sender = makeSender(1000, [&](const QByteArray& bytes) {
        if (!bytes.endsWith('\x1A'))
            return;
        if (bodies.isEmpty()) {
            m_home.writeLines(QStringLiteral("outbox/.alerts.tmp"), {"3;tres"});
            ASSERT_EQ(std::rename(qPrintable(m_home.file(QStringLiteral("outbox/.alerts.tmp"))),
                                  qPrintable(m_home.file(QStringLiteral("outbox/alerts.txt")))),
                      0);
        }
        bodies.append(bytes);
    });
    sender.refreshOutbox();
    sender.sendOutbox();
    EXPECT_EQ(bodies, (QList<QByteArray>{"uno\x1A", "dos\x1A"}));
    EXPECT_EQ(fileContent(m_home.file(QStringLiteral("outbox/alerts.txt"))), "3;tres\r\n");
    sender.refreshOutbox();
    EXPECT_EQ(sender.list(), QStringList{"alerts.txt"});
    sender.sendOutbox();
    EXPECT_EQ(bodies, (QList<QByteArray>{"uno\x1A", "dos\x1A", "tres\x1A"}));
    EXPECT_TRUE(QDir(m_home.file(QStringLiteral("outbox"))).isEmpty(QDir::Files | QDir::Hidden));
}

// A claimed file left by a send that was cut short (a crash) goes first at
// the next send, listed or not.
TEST_F(OutboxFakeModem, ClaimedFileLeftByACrashGoesFirst) {
    m_home.writeLines(QStringLiteral("outbox/.sending.z.txt"), {"1;quedaba"});
    m_home.writeLines(QStringLiteral("outbox/a.txt"), {"2;nuevo"});
    QList<QByteArray> bodies;
    OutboxSender& sender = makeSender(1000, [&](const QByteArray& bytes) {
        if (bytes.endsWith('\x1A'))
            bodies.append(bytes);
    });
    sender.sendOutbox(); // "Envio SMS" before any refresh
    EXPECT_EQ(bodies, QList<QByteArray>{"quedaba\x1A"});
    sender.refreshOutbox();
    EXPECT_EQ(sender.list(), QStringList{"a.txt"});
    m_home.writeLines(QStringLiteral("outbox/.sending.b.txt"), {"3;otro"});
    sender.refreshOutbox();
    EXPECT_EQ(sender.list(), (QStringList{".sending.b.txt", "a.txt"}));
    sender.sendOutbox();
    EXPECT_EQ(bodies, (QList<QByteArray>{"quedaba\x1A", "otro\x1A", "nuevo\x1A"}));
}

// A gateway stopped while the modem had a text (a kill, a power cut) left it
// in flight: at the next send it goes to the failed folder, never again to
// the modem, and the rest of its file goes on.
TEST_F(OutboxFakeModem, LineLeftInFlightByAStopIsNeverSentAgain) {
    m_home.writeLines(QStringLiteral("outbox/.sending.z.txt"), {"1;en vuelo", "2;siguiente"});
    QFile inFlight(m_home.file(QStringLiteral("outbox/.in-flight")));
    ASSERT_TRUE(inFlight.open(QIODevice::WriteOnly));
    inFlight.write(QByteArray("z.txt") + '\0' + "1;en vuelo");
    inFlight.close();
    QList<QByteArray> bodies;
    OutboxSender& sender = makeSender(1000, [&](const QByteArray& bytes) {
        if (bytes.endsWith('\x1A'))
            bodies.append(bytes);
    });
    sender.sendOutbox();
    EXPECT_EQ(bodies, QList<QByteArray>{"siguiente\x1A"});
    const QStringList failed = QDir(m_home.file("failed")).entryList(QDir::Files);
    ASSERT_EQ(failed.size(), 1);
    const QByteArray kept = fileContent(m_home.file(QStringLiteral("failed/") + failed.first()));
    EXPECT_TRUE(kept.contains("1;en vuelo")) << kept.toStdString();
    EXPECT_TRUE(kept.contains(OutboxSender::kNotConfirmed)) << kept.toStdString();
    EXPECT_EQ(QDir(m_home.file("outbox")).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// The text goes in the GSM alphabet; a text it cannot carry, or one longer
// than an SMS, goes to the failed folder with the reason and is not sent.
TEST_F(OutboxFakeModem, TextGoesInTheGsmAlphabetOrToTheFailedFolder) {
    QFile file(m_home.file(QStringLiteral("outbox/a.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("600;Fuga en la calle Espa\xF1\x61 @ 12\x80_\r\n"
               "601;comilla `mal`\r\n"
               "602;" +
               QByteArray(161, 'x') + "\r\n");
    file.close();
    QList<QByteArray> bodies;
    OutboxSender& sender = makeSender(1000, [&](const QByteArray& bytes) {
        if (bytes.endsWith('\x1A'))
            bodies.append(bytes);
    });
    sender.refreshOutbox();
    sender.sendOutbox();
    EXPECT_EQ(bodies,
              QList<QByteArray>{QByteArray("Fuga en la calle Espa\x7D\x61 \x00 12\x1B\x65\x11"
                                           "\x1A",
                                           32)});
    QByteArray failed;
    for (const QString& name :
         QDir(m_home.file(QStringLiteral("failed"))).entryList(QDir::Files, QDir::Name))
        failed += fileContent(m_home.file(QStringLiteral("failed/") + name));
    EXPECT_TRUE(failed.contains("601;comilla `mal`\r\nThe text holds \"`\" (U+0060), which the "
                                "GSM alphabet cannot carry\r\n"))
        << failed.toStdString();
    EXPECT_TRUE(failed.contains("\r\nThe text is 161 characters in the GSM alphabet; one SMS "
                                "carries 160\r\n"))
        << failed.toStdString();
    EXPECT_TRUE(QDir(m_home.file(QStringLiteral("outbox"))).isEmpty(QDir::Files | QDir::Hidden));
}

// A message the modem ends with a bare "OK" was cancelled, not sent: it
// stays for the next send at once, without the confirmation wait. An echoed
// text with a line "OK" (after a form feed, ESC LF) is no such answer.
TEST_F(OutboxFakeModem, CancelledMessageStaysAndAnEchoIsNoAnswer) {
    QFile file(m_home.file(QStringLiteral("outbox/a.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("998;cancelado\r\n997;eco\x0COK\rfin\r\n");
    file.close();
    QList<QByteArray> bodies;
    OutboxSender& sender = makeSender(1000, [&](const QByteArray& bytes) {
        if (bytes.endsWith('\x1A'))
            bodies.append(bytes);
    });
    m_settings.waits.confirmationMs = 30000; // the test would hang here without the answers
    sender.refreshOutbox();
    sender.sendOutbox();
    EXPECT_EQ(bodies, (QList<QByteArray>{"cancelado\x1A", "eco\x1B\x0AOK\rfin\x1A"}));
    EXPECT_EQ(fileContent(m_home.file(QStringLiteral("outbox/.sending.a.txt"))),
              "998;cancelado\r\n");
    EXPECT_FALSE(QDir(m_home.file(QStringLiteral("failed"))).exists());
}

TEST(OutboxClaim, SecondClaimOfANameWaitsForTheFirst) {
    test::ProgramDir home(false);
    QDir(home.path()).mkdir(QStringLiteral("outbox"));
    const OutboxQueue queue;
    home.writeLines(QStringLiteral("outbox/a.txt"), {"1;uno"});
    EXPECT_EQ(queue.claim(QStringLiteral("a.txt")), ".sending.a.txt");
    home.writeLines(QStringLiteral("outbox/a.txt"), {"2;dos"});
    EXPECT_EQ(queue.claim(QStringLiteral("a.txt")), "") << "the first claim still has lines";
    EXPECT_EQ(queue.readLines(QStringLiteral(".sending.a.txt")), QList<QByteArray>{"1;uno"});
    EXPECT_EQ(queue.readLines(QStringLiteral("a.txt")), QList<QByteArray>{"2;dos"});
    EXPECT_EQ(queue.listFiles(), QStringList{"a.txt"});
    EXPECT_EQ(queue.claimedFiles(), QStringList{".sending.a.txt"});
    EXPECT_EQ(OutboxQueue::originalName(QStringLiteral(".sending.a.txt")), "a.txt");
    EXPECT_THROW(queue.claim(QStringLiteral("gone.txt")), OperationError);
}

} // namespace
} // namespace tplus::gateway
