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
    explicit FailingModemPort(int* writesLeft, QObject* parent)
        : SerialPort(parent), m_writesLeft(writesLeft) {}
    bool open(const SerialSettings&) override { return m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    QString errorString() const override { return m_error; }
    bool write(const QByteArray& bytes) override {
        if ((*m_writesLeft)-- <= 0) {
            m_error = QStringLiteral("Cannot write to port /dev/ttyFAKE: Input/output error");
            return false;
        }
        QByteArray answer = "\r\nOK\r\n";
        if (bytes.startsWith("at+cmgs="))
            answer = "\r\n> ";
        else if (bytes.endsWith('\x1A'))
            answer = "\r\n+CMGS: 7\r\n\r\nOK\r\n";
        QTimer::singleShot(0, this, [this, answer] { emit received(answer); });
        return true;
    }

private:
    int* m_writesLeft;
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

} // namespace
} // namespace tplus::gateway
