#include "error_hub.h"
#include "outbox_sender.h"
#include "pause.h"
#include "program_dir_fixture.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace tplus::gateway {
namespace {

// A modem that answers at once and whose line fails after a number of writes.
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
            m_unconfirmed = bytes.contains("\"999\"");
        } else if (bytes.endsWith('\x1A')) {
            // A message to 999 is taken and never confirmed.
            if (m_unconfirmed)
                return true;
            answer = "\r\n+CMGS: 7\r\n\r\nOK\r\n";
        }
        QTimer::singleShot(0, this, [this, answer] { emit received(answer); });
        return true;
    }

private:
    int* m_writesLeft;
    std::function<void(const QByteArray&)> m_onWrite;
    bool m_unconfirmed = false;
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
        m_settings.portName = QStringLiteral("/dev/ttyFAKE");
        m_sender.reset();
        m_line = std::make_unique<ModemLine>([this, onWrite](QObject* parent) {
            return std::make_unique<FailingModemPort>(&m_writesLeft, parent, onWrite);
        });
        m_sender = std::make_unique<OutboxSender>(*m_line, [this] { return m_settings; });
        return *m_sender;
    }

    test::ProgramDir m_home{false};
    int m_writesLeft = 0;
    SerialSettings m_settings;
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

    QFile a(m_home.file(QStringLiteral("outbox/a.txt")));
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
    const QString path = m_home.file(QStringLiteral("outbox/a.txt"));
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
}

// A line the modem takes but never confirms holds the rest of that send
// back; at its third such send it goes to the failed folder and the queue
// moves on.
TEST_F(OutboxFakeModem, LineNeverConfirmedGoesToTheFailedFolderAtItsThirdSend) {
    m_home.writeLines(QStringLiteral("outbox/a.txt"), {"999;sin respuesta", "600;bien"});
    const QString path = m_home.file(QStringLiteral("outbox/a.txt"));
    QList<QByteArray> bodies;
    OutboxSender& sender = makeSender(1000, [&](const QByteArray& bytes) {
        if (bytes.endsWith('\x1A'))
            bodies.append(bytes);
    });
    sender.setTiming({50, 50});
    for (int send = 1; send <= 2; ++send) {
        sender.refreshOutbox();
        sender.sendOutbox();
        EXPECT_EQ(fileContent(path), "999;sin respuesta\r\n600;bien\r\n") << send;
    }
    sender.refreshOutbox();
    sender.sendOutbox();
    EXPECT_EQ(fileContent(path), "600;bien\r\n");
    const QStringList failed = QDir(m_home.file(QStringLiteral("failed"))).entryList(QDir::Files);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(fileContent(m_home.file(QStringLiteral("failed/") + failed.first()))
                    .startsWith("999;sin respuesta\r\n"));
    sender.refreshOutbox();
    sender.sendOutbox();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(bodies, (QList<QByteArray>{"sin respuesta\x1A", "sin respuesta\x1A",
                                         "sin respuesta\x1A", "bien\x1A"}));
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

} // namespace
} // namespace tplus::gateway
