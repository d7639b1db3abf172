// The template program directory examples/site/ as the README's walk-throughs
// use it: copied whole, its settings read by the gateway, its message file
// stored by the real analyzer, its patrol file imported, its simulator store
// loaded.
#include "connection.h"
#include "gateway_settings.h"
#include "modem_simulator.h"
#include "patrol_import.h"
#include "program_dir_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString kSite = QStringLiteral(TPLUS_SOURCE_DIR "/examples/site");

class ExampleSite : public ::testing::Test {
protected:
    void SetUp() override {
        QDirIterator it(kSite, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = dir.file(QDir(kSite).relativeFilePath(from));
            QDir().mkpath(QFileInfo(to).path());
            ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
        }
    }
    tplus::test::ProgramDir dir;
};

TEST_F(ExampleSite, GatewaySettingsAreTheDocumentedDefaults) {
    tplus::gateway::GatewaySettings settings;
    tplus::gateway::loadModemSettings(settings, dir.file("modem.ini"));
    tplus::gateway::loadAlarmDirectory(settings, dir.file("norquadi.ini"));
    EXPECT_TRUE(settings.noModem());
    EXPECT_EQ(settings.serial.baudRate, 9600);
    EXPECT_EQ(settings.serial.dataBits, 8);
    EXPECT_EQ(settings.serial.stopBits, 1);
    EXPECT_EQ(settings.checkInterval, 300000);
    EXPECT_TRUE(settings.deleteAfterProcessing);
    EXPECT_FALSE(settings.stayOpen);
    EXPECT_TRUE(settings.mailbox.host.isEmpty());
    EXPECT_EQ(settings.alarmDirectory, "alarms/");
    EXPECT_TRUE(QFileInfo(dir.file("alarms")).isDir());
}

// The template is what --check calls sound, as the README's walk-through shows.
TEST_F(ExampleSite, SettingsAreSound) {
    EXPECT_EQ(tplus::gateway::gatewaySettingsProblems(dir.path()), QStringList{});
}

TEST_F(ExampleSite, AnalyzerStoresTheSampleReportAndExportsNothingYet) {
    QProcess vesk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TPLUS_HOME", dir.path());
    env.insert("VESK_PASS_DELAY_MS", "0");
    vesk.setProcessEnvironment(env);
    vesk.setWorkingDirectory(dir.path());
    vesk.setProcessChannelMode(QProcess::MergedChannels);
    vesk.start(QStringLiteral(TPLUS_BIN_DIR "/vesk"), {});
    ASSERT_TRUE(vesk.waitForFinished(60000));
    EXPECT_EQ(vesk.exitCode(), 0) << vesk.readAll().toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("sample-report.vesk")));
    EXPECT_FALSE(QFileInfo(dir.file("rejected")).exists());
    auto t = dir.open("t+");
    tplus::db::Query q = t->query("SELECT nserie, referencia_gis, nivel, dispersion FROM Tarvolin");
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.asText(0), "1234");
    EXPECT_EQ(q.asText(1), "1234");
    EXPECT_EQ(q.asText(2), "100");
    EXPECT_EQ(q.asText(3), "20");
    EXPECT_EQ(QDir(dir.file("export")).entryList(QDir::Files), QStringList{})
        << "readings just stored wait for the next pass";
}

TEST_F(ExampleSite, PatrolFileImportsEveryLine) {
    auto t = dir.open("t+");
    const tplus::desktop::PatrolImportReport report =
        tplus::desktop::importPatrolFile(*t, dir.file("patrol.csv"), QDate(2009, 12, 1));
    EXPECT_TRUE(report.refusals.isEmpty()) << report.refusals.join('\n').toStdString();
    EXPECT_EQ(report.dataLines, 3);
    EXPECT_EQ(report.loggersAdded, 3);
    EXPECT_EQ(report.readingsAdded, 4);
}

TEST_F(ExampleSite, SimulatorStoreHoldsTwoUnreadReports) {
    QFile store(dir.file("sim-store.txt"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = store.readAll().split('\n');
    QList<tplus::tools::ModemSimulator::StoreEntry> entries;
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> f = line.split('\t');
        ASSERT_EQ(f.size(), 5) << line.toStdString();
        entries.append({f[0].toInt(), f[1], f[2], f[3], f[4]});
        EXPECT_TRUE(f[1].startsWith("REC UN"));
        EXPECT_TRUE(f[4].startsWith("vesk0012,01,"));
    }
    EXPECT_EQ(entries.size(), 2);
    tplus::tools::ModemSimulator sim(dir.path());
    ASSERT_TRUE(sim.start(entries)) << sim.errorString().toStdString();
    EXPECT_EQ(sim.store().size(), 2);
}

} // namespace
