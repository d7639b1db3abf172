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

TEST(OutboxFakeModem, WriteFailureKeepsOnlyTheLinesNotYetAccepted) {
    test::ProgramDir home(false);
    QDir(home.path()).mkdir(QStringLiteral("outbox"));
    home.writeLines(QStringLiteral("outbox/a.txt"), {"1;uno", "2;dos", "3;tres"});
    home.writeLines(QStringLiteral("outbox/b.txt"), {"4;cuatro"});
    QStringList errors;
    setErrorHandler([&](const QString& text) { errors.append(text); });
    setPauseFunction([](int) {});
    int writesLeft = 5; // the first message's four writes and the second's first
    SerialSettings settings;
    settings.portName = QStringLiteral("/dev/ttyFAKE");
    OutboxSender sender(
        [&](QObject* parent) { return std::make_unique<FailingModemPort>(&writesLeft, parent); },
        [&] { return settings; });
    sender.refreshOutbox();
    sender.sendOutbox();
    setErrorHandler({});
    setPauseFunction({});

    QFile a(home.file(QStringLiteral("outbox/a.txt")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "2;dos\r\n3;tres\r\n");
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("outbox/b.txt"))));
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
TEST(OutboxFakeModem, AcceptedLineLeavesItsFileBeforeTheNextGoes) {
    test::ProgramDir home(false);
    QDir(home.path()).mkdir(QStringLiteral("outbox"));
    home.writeLines(QStringLiteral("outbox/a.txt"), {"1;uno", "2;dos", "3;tres"});
    const QString path = home.file(QStringLiteral("outbox/a.txt"));
    setPauseFunction([](int) {});
    int writesLeft = 100;
    QList<QByteArray> fileAtDestination;
    SerialSettings settings;
    settings.portName = QStringLiteral("/dev/ttyFAKE");
    OutboxSender sender(
        [&](QObject* parent) {
            return std::make_unique<FailingModemPort>(
                &writesLeft, parent, [&](const QByteArray& bytes) {
                    if (bytes.startsWith("at+cmgs="))
                        fileAtDestination.append(fileContent(path));
                });
        },
        [&] { return settings; });
    sender.refreshOutbox();
    sender.sendOutbox();
    setPauseFunction({});
    EXPECT_EQ(fileAtDestination, (QList<QByteArray>{"1;uno\r\n2;dos\r\n3;tres\r\n",
                                                    "2;dos\r\n3;tres\r\n", "3;tres\r\n"}));
    EXPECT_FALSE(QFile::exists(path));
}

// A line the modem takes but never confirms holds the rest of that send
// back; at its third such send it goes to the failed folder and the queue
// moves on.
TEST(OutboxFakeModem, LineNeverConfirmedGoesToTheFailedFolderAtItsThirdSend) {
    test::ProgramDir home(false);
    QDir(home.path()).mkdir(QStringLiteral("outbox"));
    home.writeLines(QStringLiteral("outbox/a.txt"), {"999;sin respuesta", "600;bien"});
    const QString path = home.file(QStringLiteral("outbox/a.txt"));
    setPauseFunction([](int) {});
    int writesLeft = 1000;
    QList<QByteArray> bodies;
    SerialSettings settings;
    settings.portName = QStringLiteral("/dev/ttyFAKE");
    OutboxSender sender(
        [&](QObject* parent) {
            return std::make_unique<FailingModemPort>(&writesLeft, parent,
                                                      [&](const QByteArray& bytes) {
                                                          if (bytes.endsWith('\x1A'))
                                                              bodies.append(bytes);
                                                      });
        },
        [&] { return settings; });
    sender.setTiming({50, 50});
    for (int send = 1; send <= 2; ++send) {
        sender.refreshOutbox();
        sender.sendOutbox();
        EXPECT_EQ(fileContent(path), "999;sin respuesta\r\n600;bien\r\n") << send;
    }
    sender.refreshOutbox();
    sender.sendOutbox();
    EXPECT_EQ(fileContent(path), "600;bien\r\n");
    const QStringList failed = QDir(home.file(QStringLiteral("failed"))).entryList(QDir::Files);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(fileContent(home.file(QStringLiteral("failed/") + failed.first()))
                    .startsWith("999;sin respuesta\r\n"));
    sender.refreshOutbox();
    sender.sendOutbox();
    setPauseFunction({});
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(bodies, (QList<QByteArray>{"sin respuesta\x1A", "sin respuesta\x1A",
                                         "sin respuesta\x1A", "bien\x1A"}));
}

// A listed file that is there but cannot be read is told, and stays.
TEST(OutboxFakeModem, UnreadableFileIsReportedAndTheOthersGo) {
    test::ProgramDir home(false);
    QDir(home.path()).mkdir(QStringLiteral("outbox"));
    home.writeLines(QStringLiteral("outbox/a.txt"), {"1;uno"});
    home.writeLines(QStringLiteral("outbox/b.txt"), {"2;dos"});
    home.writeLines(QStringLiteral("outbox/c.txt"), {"3;tres"});
    QStringList errors;
    setErrorHandler([&](const QString& text) { errors.append(text); });
    setPauseFunction([](int) {});
    int writesLeft = 100;
    SerialSettings settings;
    settings.portName = QStringLiteral("/dev/ttyFAKE");
    OutboxSender sender(
        [&](QObject* parent) { return std::make_unique<FailingModemPort>(&writesLeft, parent); },
        [&] { return settings; });
    sender.refreshOutbox();
    // After the list was taken: a.txt becomes something that cannot be read
    // as a file, b.txt is gone.
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("outbox/a.txt"))));
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("outbox/a.txt")));
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("outbox/b.txt"))));
    sender.sendOutbox();
    setErrorHandler({});
    setPauseFunction({});
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.first().contains(home.file(QStringLiteral("outbox/a.txt"))))
        << errors.first().toStdString();
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("outbox/c.txt"))));
}

} // namespace
} // namespace tplus::gateway
