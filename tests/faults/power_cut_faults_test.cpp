// A power cut as far as this machine allows (it has no device mapper, so no
// dm-flakey): the program folder on an ext4 file system in a loop device,
// the programs killed, and the device as it stood then (what reached it,
// not what the page cache still held) mounted as the disk after the cut.
// Every SMS the gateway deleted from the SIM is in a file on that disk; with
// the database there too, every reading whose SMS, mail or message file was
// deleted is in the database or in a file on that disk.
#include "exactly_once_road.h"
#include "fault_counts.h"
#include "gateway_process.h"
#include "modem_ini.h"
#include "modem_simulator.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tplus::test {
namespace {

bool run(const QString& program, const QStringList& arguments, QString* why = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(60000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok && why)
        *why =
            program + ' ' + arguments.join(' ') + ": " + QString::fromLocal8Bit(process.readAll());
    return ok;
}

class PowerCut : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "a loop device needs root";
        ASSERT_TRUE(m_base.isValid());
        m_image = m_base.filePath("disk.img");
        QDir(m_base.path()).mkpath("disk");
        QDir(m_base.path()).mkpath("after");
        QDir(m_base.path()).mkpath("sim");
        QString why;
        ASSERT_TRUE(run("truncate", {"-s", "64M", m_image}, &why)) << why.toStdString();
        ASSERT_TRUE(run("/sbin/mkfs.ext4", {"-q", "-F", m_image}, &why)) << why.toStdString();
        // A long commit interval: what is not synced stays in the page cache.
        if (!run("mount", {"-o", "loop,commit=60", m_image, m_base.filePath("disk")}, &why))
            GTEST_SKIP() << "no loop mount here: " << why.toStdString();
        m_mounted << m_base.filePath("disk");
    }
    void TearDown() override {
        m_gateway.stop();
        for (const QString& mount : m_mounted)
            run("umount", {mount});
    }

    // The disk as it stood, mounted at "after".
    void cutPower() {
        const QString after = m_base.filePath("after.img");
        ASSERT_TRUE(QFile::copy(m_image, after));
        QString why;
        ASSERT_TRUE(run("mount", {"-o", "loop", after, m_base.filePath("after")}, &why))
            << why.toStdString();
        m_mounted.prepend(m_base.filePath("after"));
    }

    QTemporaryDir m_base;
    QString m_image;
    QStringList m_mounted;
    GatewayProcess m_gateway;
};

TEST_F(PowerCut, EverySmsDeletedFromTheSimWasOnTheDiskFirst) {
    const QString home = m_base.filePath("disk/site");
    for (const char* folder : {"histo", "outbox", "failed"})
        ASSERT_TRUE(QDir().mkpath(home + '/' + folder));
    // The analyzer finds its lock taken and leaves the message files; its
    // databases are elsewhere, so that no sync of theirs syncs this disk.
    QLockFile analyzerLock(home + "/vesk.lock");
    ASSERT_TRUE(analyzerLock.tryLock(0));
    QFile aliases(home + "/databases.ini");
    ASSERT_TRUE(aliases.open(QIODevice::WriteOnly));
    aliases.write("t+=" + QFile::encodeName(m_base.filePath("t+.mdb")) +
                  "\r\nt+it=" + QFile::encodeName(m_base.filePath("t+it.mdb")) + "\r\n");
    aliases.close();
    ::sync(); // what the test wrote is on the disk before the gateway starts

    QList<tools::ModemSimulator::StoreEntry> store;
    QList<QByteArray> senders;
    for (int i = 1; i <= 6; ++i) {
        senders << "+346000000" + QByteArray::number(10 + i);
        store << tools::ModemSimulator::StoreEntry{
            i, "REC UNREAD", senders.last(), "08/05/07,08:40:12+08",
            i % 3 == 0 ? QByteArray("12:34 Ch alarm \"ABCDEFGHIJKLMNOP0205FFEE070508\"")
                       : loggerReport(30000 + i)};
    }
    tools::ModemSimulator sim(m_base.filePath("sim"));
    ASSERT_TRUE(sim.start(store)) << sim.errorString().toStdString();
    QFile ini(home + "/modem.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(modemIniLines(sim.devicePath(), "0", true).join("\r\n").toLatin1() + "\r\n");
    ini.close();

    QProcessEnvironment env;
    env.insert("TPLUS_HOME", home);
    env.insert("TPLUS_PAUSE_SCALE", "0.05");
    m_gateway.startAndForceCheck(env);
    ASSERT_TRUE(waitUntil([&] { return sim.store().isEmpty(); }, 60000, 5))
        << m_gateway.log().toStdString();
    m_gateway.kill();

    // The cut: the device as it is, mounted after a journal replay.
    cutPower();

    QByteArray onDisk;
    const QDir site(m_base.filePath("after/site"));
    for (const QString& name : site.entryList({"*.vesk", "alarma*.sms"}, QDir::Files)) {
        QFile file(site.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        onDisk += file.readAll();
    }
    for (int i = 0; i < store.size(); ++i) {
        const bool alarm = store[i].text.contains("Ch alarm");
        // A message file holds its header; an alarm file ends its record with the sender.
        EXPECT_TRUE(onDisk.contains(alarm ? "#" + senders[i] + "\r\n" : store[i].text))
            << "SMS " << i + 1 << " was deleted from the SIM but is on no file after the cut";
    }
}

// The readings of a database file, "serial:level" each, read by another
// program (Python's sqlite3) as any reader after the cut would.
QStringList readingsIn(const QString& database, QString& why) {
    QProcess reader;
    reader.start("python3",
                 {"-c",
                  "import sqlite3, sys\n"
                  "con = sqlite3.connect(sys.argv[1])\n"
                  "for s, n in con.execute('SELECT nserie, nivel FROM Recepcion_Tplus'):\n"
                  "    print(f'{s}:{n}')\n",
                  database});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
        why = QString::fromLocal8Bit(reader.readAllStandardError());
        return {};
    }
    return QString::fromLatin1(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The whole road on that disk: SMS and mail, the analyzer storing into a
// SQLite database beside the files and deleting each message file it
// stored. The programs are killed once the SIM, the mailbox and the folder
// are empty, which is when the most was let go.
TEST_F(PowerCut, EveryReadingLetGoOfIsInTheDatabaseOrAFileOnTheDisk) {
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_base.filePath("disk")));
    auto dir = std::make_unique<ProgramDir>(Engine::Sqlite);
    qputenv("TMPDIR", tmp); // the mailbox's own folder stays where its server can read it
    RoadSite site(std::move(dir));
    ASSERT_TRUE(site.dir->path().startsWith(m_base.filePath("disk")));
    QString why;
    ASSERT_TRUE(site.start(why)) << why.toStdString();
    QList<RoadItem> items;
    for (int i = 0; i < 8; ++i) {
        RoadItem it;
        it.kind = i % 4 == 3 ? RoadItem::Kind::Alarm : RoadItem::Kind::Report;
        it.byMail = i % 3 == 1;
        it.sender = "+3460" + QByteArray::number(100 + i).rightJustified(7, '0');
        it.serial = 50001 + i;
        it.text = it.kind == RoadItem::Kind::Alarm
                      ? QByteArray("12:34 Ch alarm \"ABCDEFGHIJKLMNOP0205FFEE070508\"")
                      : loggerReport(it.serial, it.level);
        site.deliver(it);
    }
    ::sync(); // what the test wrote is on the disk before the gateway starts
    site.writeModemIni("1500");
    site.startGateway();
    const bool drained = waitUntil([&] { return site.drained(); }, 90000, 5);
    site.gateway.kill();
    site.killAnalyzer();
    ASSERT_TRUE(drained) << site.state().toStdString() << '\n' << site.gateway.log().toStdString();
    cutPower();

    const QString after =
        m_base.filePath("after") + site.dir->path().mid(m_base.filePath("disk").size());
    const QStringList stored = readingsIn(after + "/t+.mdb", why);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    QByteArray inFiles;
    const QDir folder(after);
    for (const QString& name : folder.entryList({"*.vesk", "alarma*.sms"}, QDir::Files)) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        inFiles += file.readAll();
    }
    for (const RoadItem& it : site.items) {
        const std::string what = (it.byMail ? "mail " : "SMS ") + it.sender.toStdString();
        if (it.kind == RoadItem::Kind::Alarm)
            EXPECT_TRUE(inFiles.contains("#" + it.sender + "\r\n"))
                << what << " was let go of but is in no alarm file after the cut";
        else
            EXPECT_TRUE(stored.contains(QStringLiteral("%1:%2").arg(it.serial).arg(it.level)) ||
                        inFiles.contains(it.text))
                << what
                << " was let go of but is neither in the database nor in a file after "
                   "the cut ("
                << stored.size() << " readings there)";
    }
}

} // namespace
} // namespace tplus::test
