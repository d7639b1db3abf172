// The real programs started headless by someone who reads only their log:
// the working folders they make, a modem port that cannot open, a forced
// check by signal.
#include "modem_ini.h"
#include "modem_simulator.h"
#include "program_dir_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QStringList modemIni(const QString& port, const QString& interval) {
    return tplus::test::modemIniLines(port, interval);
}

class HeadlessProgram : public ::testing::Test {
protected:
    void start(const char* program) {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setWorkingDirectory(QDir::tempPath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TPLUS_HOME", m_dir.path());
        env.insert("VESK_PASS_DELAY_MS", "0");
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(TPLUS_BIN_DIR "/") + QLatin1String(program), {});
        ASSERT_TRUE(m_process.waitForStarted(5000));
    }
    // Ends the gateway as a service manager does; its standard error.
    QString terminate() {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        EXPECT_TRUE(m_process.waitForFinished(10000));
        EXPECT_EQ(m_process.exitCode(), 0);
        return QString::fromLocal8Bit(m_process.readAllStandardError());
    }
    void TearDown() override {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    tplus::test::ProgramDir m_dir{false};
    QProcess m_process;
};

TEST_F(HeadlessProgram, GatewayMakesItsFoldersAndLogsAPortThatCannotOpenOnce) {
    const QString port = QStringLiteral("/nonexistent/ttyQ9");
    m_dir.writeLines("modem.ini", modemIni(port, "400"));
    start("pellinor");
    // Several ticks fail the same way; the log says it once.
    EXPECT_FALSE(m_process.waitForFinished(3000)) << "the gateway goes on without its modem";
    const QString log = terminate();
    for (const char* folder : {"histo", "outbox", "failed"})
        EXPECT_TRUE(QFileInfo(m_dir.file(folder)).isDir()) << folder;
    EXPECT_EQ(log.count(QStringLiteral("Cannot open the modem port ") + port), 1)
        << log.toStdString();
}

TEST_F(HeadlessProgram, GatewayNamesAFolderItCannotMake) {
    m_dir.writeLines("modem.ini", modemIni("COM0", "0"));
    m_dir.writeLines("failed", {"a file where the folder belongs"});
    start("pellinor");
    EXPECT_FALSE(m_process.waitForFinished(1000));
    const QString log = terminate();
    EXPECT_TRUE(
        log.contains(QStringLiteral("Cannot create the folder %1: ").arg(m_dir.file("failed"))))
        << log.toStdString();
    EXPECT_TRUE(QFileInfo(m_dir.file("histo")).isDir());
}

TEST_F(HeadlessProgram, SigusrOneForcesACheck) {
    tplus::tools::ModemSimulator sim(m_dir.path());
    ASSERT_TRUE(sim.start({{1, "REC UNREAD", "+34600000007", "08/05/07,08:40:12+08",
                            "vesk0012,01,0004D2A06414004C080305140E"}}))
        << sim.errorString().toStdString();
    m_dir.writeLines("modem.ini", modemIni(sim.devicePath(), "0")); // no periodic check
    m_dir.writeLines("vesk.ini", {"", "0", "", ""});
    const auto listed = [](const QList<tplus::tools::ModemSimulator::LogEntry>& log) {
        for (const auto& entry : log)
            if (entry.kind == "cmd" && entry.text.startsWith("at+cmgl"))
                return true;
        return false;
    };
    start("pellinor");
    EXPECT_FALSE(sim.waitFor(listed, 2500)) << "no check without the signal";
    ::kill(static_cast<pid_t>(m_process.processId()), SIGUSR1);
    EXPECT_TRUE(sim.waitFor(listed, 20000));
    terminate();
}

TEST_F(HeadlessProgram, AnalyzerMakesItsExportFolder) {
    m_dir.writeLines("vesk.ini", {"", "1", "", "exports/today/"});
    start("vesk");
    ASSERT_TRUE(m_process.waitForFinished(60000));
    // No database here: the pass fails, and the folder is made all the same.
    EXPECT_EQ(m_process.exitCode(), 1) << m_process.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(m_dir.file("exports/today")).isDir());
}

// A program stopped by a service manager or a log-out closes its databases:
// SQLite's companion files are gone, and nothing of the folder is lost.
TEST_F(HeadlessProgram, AnalyzerAndDesktopCloseTheirDatabasesOnSigterm) {
    QProcess create;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TPLUS_HOME", m_dir.path());
    create.setProcessEnvironment(env);
    create.start(QStringLiteral(TPLUS_BIN_DIR "/tplus-db"), {"create"});
    ASSERT_TRUE(create.waitForFinished(30000));
    ASSERT_EQ(create.exitCode(), 0);
    m_dir.writeLines("vesk.ini", {"", "0", "", ""});
    const QStringList reports = {"vesk0012,01,0004D2A06414004C080305140E",
                                 "vesk0012,01,0041C9A064143E4C080305140E",
                                 "vesk0012,01,000001A064143E4C080305140E"};
    for (int i = 0; i < reports.size(); ++i)
        m_dir.writeLines(
            QStringLiteral("4600%1,5.vesk").arg(i),
            {"+CMGL: 1,\"REC UNREAD\",\"+34600000007\",,\"08/05/07,08:40:12+08\"", reports[i]});
    const auto companions = [this] {
        return QDir(m_dir.path()).entryList({"*.mdb-wal", "*.mdb-shm"}, QDir::Files);
    };

    start("vesk");
    EXPECT_FALSE(m_process.waitForFinished(1500)) << "the pass pauses after each file";
    ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    ASSERT_TRUE(m_process.waitForFinished(20000));
    EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_process.exitCode(), 0) << m_process.readAllStandardError().toStdString();
    EXPECT_EQ(companions(), QStringList{});
    {
        auto t = m_dir.open("t+");
        const int stored = t->scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt();
        const int kept = QDir(m_dir.path()).entryList({"*.vesk"}, QDir::Files).size();
        EXPECT_EQ(stored + kept, 3) << stored << " stored, " << kept << " kept";
    }

    start("tarvolin");
    EXPECT_FALSE(m_process.waitForFinished(2500));
    EXPECT_FALSE(companions().isEmpty()) << "the desktop holds the databases open";
    terminate();
    EXPECT_EQ(companions(), QStringList{});
}

} // namespace
