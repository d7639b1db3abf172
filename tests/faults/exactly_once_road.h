#pragma once

// The whole road of the gateway, killed and started again: the real
// pellinor on the modem simulator and a dovecot mailbox, the real analyzer
// behind it, its pauses and timers scaled down. Counts what came out per
// SMS, mail and outbox line.
#include "connection.h"
#include "fault_counts.h"
#include "gateway_process.h"
#include "modem_ini.h"
#include "modem_simulator.h"
#include "pop3_test_server.h"
#include "program_dir_fixture.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace tplus::test {

// Every message file that appears in the folder is linked into "seen", at
// once, so that it is counted even after the analyzer took it.
class MessageFileWatch {
public:
    MessageFileWatch(const QString& folder, const QString& seen);
    ~MessageFileWatch();
    MessageFileWatch(const MessageFileWatch&) = delete;
    MessageFileWatch& operator=(const MessageFileWatch&) = delete;
    bool started() const { return m_fd >= 0; }

private:
    void run();

    QByteArray m_folder;
    QByteArray m_seen;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// What one SMS, mail or outbox line of a run is, and what came of it.
struct RoadItem {
    enum class Kind { Report, Alarm, BadAlarm, Plain };
    Kind kind = Kind::Report;
    bool byMail = false;
    QByteArray sender; // unique per item: an alarm file names it
    QByteArray text;
    int serial = 0; // a report's logger
};

class ExactlyOnceRoad : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An item of each kind with a sender and a text of its own.
    RoadItem item(RoadItem::Kind kind, bool byMail);
    // Into the SIM (at its first free position) or the mailbox.
    void deliver(const RoadItem& item);
    // Queued in a new outbox file.
    void queue(const QList<QByteArray>& texts);

    // modem.ini for the simulator and the mailbox; interval "0": no check
    // but the forced one.
    void writeModemIni(const QString& interval);
    // Started with this fault point ("" for none), its check forced.
    void startGateway(const QByteArray& faultPoint = {});
    // Runs the gateway without faults until the SIM, the mailbox and the
    // outbox are empty and the analyzer is done.
    void drain(int timeoutMs = 120000);
    QString state();

    // Every count that must hold, as failures.
    void expectEachOnce();

    ProgramDir dir;
    tools::ModemSimulator sim{dir.file("sim")};
    Pop3TestServer mailbox;
    std::unique_ptr<MessageFileWatch> watch;
    GatewayProcess gateway;
    QList<RoadItem> items;
    QList<QByteArray> outboxTexts;
    int nextSerial = 40001;
    int nextSender = 1;
    int nextOutboxFile = 1;
};

} // namespace tplus::test
