#pragma once

// The whole road of the gateway, killed and started again: the real
// pellinor on the modem simulator and a dovecot mailbox, the real analyzer
// behind it, its pauses and timers scaled down. Counts what came out per
// SMS, mail and outbox line.
#include "connection.h"
#include "engine.h"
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
#include <memory>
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
    int level = 10; // and its level, which tells two reports of one logger apart
};

// One gateway with its program directory, modem, mailbox and outbox.
class RoadSite {
public:
    explicit RoadSite(std::unique_ptr<ProgramDir> dir);
    // False, with why, when a part did not start.
    bool start(QString& why);

    // Into the SIM (at its first free position) or the mailbox.
    void deliver(const RoadItem& item);
    // As a stopped pass keeps them in pendientes.txt: read from a SIM that
    // has let them go.
    void keep(const QList<RoadItem>& kept);
    // Queued in a new outbox file.
    void queue(const QList<QByteArray>& texts);
    // modem.ini for the simulator and the mailbox; interval "0": no check
    // but the forced one.
    void writeModemIni(const QString& interval);
    // Started with this fault point ("" for none), its check forced.
    void startGateway(const QByteArray& faultPoint = {});
    // SIGKILLs the analyzer the gateway started, found by the pid in its
    // lock file and checked to be this build's vesk; false when none runs.
    bool killAnalyzer();
    bool analyzerRunning() const;
    // The SIM, the mailbox and the outbox are empty, and the analyzer is done.
    bool drained();
    QString state();
    // The files of each item, the outbox lines, what is left: as failures.
    void expectFilesOnce();

    std::unique_ptr<ProgramDir> dir;
    tools::ModemSimulator sim;
    Pop3TestServer mailbox;
    std::unique_ptr<MessageFileWatch> watch;
    GatewayProcess gateway;
    QList<RoadItem> items;
    QList<QByteArray> outboxTexts;
    int nextOutboxFile = 1;
};

class ExactlyOnceRoad : public ::testing::Test {
protected:
    // One site on SQLite; a fixture of more sites adds its own instead.
    void SetUp() override;
    void TearDown() override;

    // A site of its own; on PostgreSQL, the database of the first site.
    RoadSite& addSite(Engine engine = Engine::Sqlite);
    RoadSite& site(int i = 0) { return *m_sites.at(i); }

    // An item of each kind with a sender and a text of its own; a report of
    // this logger when given.
    RoadItem item(RoadItem::Kind kind, bool byMail, int serial = 0, int level = 10);
    void deliver(const RoadItem& it) { site().deliver(it); }
    void queue(const QList<QByteArray>& texts) { site().queue(texts); }
    void writeModemIni(const QString& interval) { site().writeModemIni(interval); }
    void startGateway(const QByteArray& faultPoint = {}) { site().startGateway(faultPoint); }
    QString state() { return site().state(); }

    // Runs every gateway without faults until all sites are drained.
    void drain(int timeoutMs = 120000);
    // Every count that must hold, as failures: the files per site, the
    // readings in the database the sites share.
    void expectEachOnce();

    int nextSerial = 40001;
    int nextSender = 1;

private:
    std::vector<std::unique_ptr<RoadSite>> m_sites;
};

} // namespace tplus::test
