// The package as a site installs it: built with cpack, inspected with dpkg-deb,
// unpacked into a scratch root and run from there; and the gateway started the
// way its service unit starts it.
#include "connection.h"
#include "modem_ini.h"
#include "modem_simulator.h"
#include "program_dir_fixture.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

struct CommandResult {
    int exitCode = -1;
    QString output;
};

CommandResult run(const QString& program, const QStringList& arguments, const QString& workDir = {},
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                  int timeoutMs = 120000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    CommandResult result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(timeoutMs)) {
        result.output = program + ": " + process.errorString();
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.output = QString::fromLocal8Bit(process.readAll());
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The packages made once for the whole suite: cpack takes a while.
class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_out = new QTemporaryDir;
        const CommandResult made =
            run("cpack", {"-G", "DEB", "--config", TPLUS_BUILD_DIR "/CPackConfig.cmake", "-B",
                          s_out->path()});
        s_made = made.output;
        const QDir out(s_out->path());
        const QStringList gateway = out.entryList({"tplus-gateway_*_amd64.deb"}, QDir::Files);
        const QStringList desktop = out.entryList({"tplus-desktop_*_amd64.deb"}, QDir::Files);
        if (made.exitCode == 0 && gateway.size() == 1 && desktop.size() == 1) {
            s_deb = out.filePath(gateway.first());
            s_desktopDeb = out.filePath(desktop.first());
        }
    }
    static void TearDownTestSuite() {
        delete s_out;
        s_out = nullptr;
    }
    void SetUp() override {
        ASSERT_FALSE(s_deb.isEmpty()) << "cpack made no packages:\n" << s_made.toStdString();
    }

    static QTemporaryDir* s_out;
    static QString s_deb;
    static QString s_desktopDeb;
    static QString s_made;
};
QTemporaryDir* Package::s_out = nullptr;
QString Package::s_deb;
QString Package::s_desktopDeb;
QString Package::s_made;

QStringList packagePaths(const QString& deb) {
    const CommandResult contents = run("dpkg-deb", {"--contents", deb});
    EXPECT_EQ(contents.exitCode, 0) << contents.output.toStdString();
    QStringList paths;
    for (const QString& line : contents.output.split('\n', Qt::SkipEmptyParts)) {
        // "perm owner size date time ./path[ -> target]"
        const QStringList fields = line.split(QRegularExpression("\\s+"));
        if (fields.size() >= 6)
            paths << fields.at(5);
    }
    return paths;
}

QString dependsOf(const QString& deb) {
    const CommandResult info = run("dpkg-deb", {"--field", deb, "Depends"});
    EXPECT_EQ(info.exitCode, 0) << info.output.toStdString();
    return info.output.trimmed() + ", ";
}

TEST_F(Package, EachPCGetsItsProgramsAndNothingOfTheBuild) {
    const QStringList gateway = packagePaths(s_deb);
    const QStringList desktop = packagePaths(s_desktopDeb);
    const struct {
        const QStringList& paths;
        std::vector<const char*> expected;
    } packages[] = {
        {gateway,
         {"./usr/bin/pellinor", "./usr/bin/vesk", "./usr/bin/tplus-db", "./usr/bin/modem-sim",
          "./usr/lib/tplus/pellinor", "./usr/lib/tplus/vesk", "./usr/lib/tplus/tplus-db",
          "./usr/lib/tplus/tplus_fold.so", "./usr/lib/systemd/system/tplus-gateway.service",
          "./etc/default/tplus-gateway", "./usr/share/man/man1/pellinor.1.gz",
          "./usr/share/man/man1/tplus-db.1.gz", "./usr/share/man/man5/modem.ini.5.gz",
          "./usr/share/man/man5/alerts.ini.5.gz", "./usr/share/doc/tplus-gateway/copyright",
          "./usr/share/doc/tplus-gateway/changelog.Debian.gz",
          "./usr/share/doc/tplus-gateway/README.md",
          "./usr/share/doc/tplus-gateway/examples/site/modem.ini"}},
        {desktop,
         {"./usr/bin/tarvolin", "./usr/bin/tplus-report", "./usr/lib/tplus/tarvolin",
          "./usr/lib/tplus/google2.html", "./usr/lib/tplus/leaflet/leaflet.js",
          "./usr/lib/tplus/Informe.rav", "./usr/share/applications/tarvolin.desktop",
          "./usr/share/icons/hicolor/scalable/apps/tarvolin.svg",
          "./usr/share/man/man1/tarvolin.1.gz", "./usr/share/doc/tplus-desktop/copyright",
          "./usr/share/doc/tplus-desktop/changelog.Debian.gz"}},
    };
    for (const auto& package : packages)
        for (const char* expected : package.expected)
            EXPECT_TRUE(package.paths.contains(QString::fromLatin1(expected))) << expected;
    // Nothing of the desktop on a headless PC; no benchmark, test or demo tool anywhere.
    for (const QString& path : gateway)
        for (const char* desktopOnly : {"tarvolin", ".html", "leaflet", ".rav", "applications"})
            EXPECT_FALSE(path.contains(desktopOnly)) << path.toStdString();
    for (const QString& path : gateway + desktop)
        for (const char* notShipped : {"bench_", "_test", "baseline", "tplus-screens"})
            EXPECT_FALSE(path.contains(notShipped)) << path.toStdString();
}

TEST_F(Package, TheGatewayDependsOnNoWebEngine) {
    const QString gateway = dependsOf(s_deb);
    for (const char* library : {"libqt6core6", "libqt6serialport6", "libqt6sql6 ",
                                "libqt6sql6-sqlite", "libvmime1", "libsqlite3-0", "adduser"})
        EXPECT_TRUE(gateway.contains(QString::fromLatin1(library)))
            << library << " missing from: " << gateway.toStdString();
    EXPECT_FALSE(gateway.contains("webengine", Qt::CaseInsensitive)) << gateway.toStdString();
    const QString desktop = dependsOf(s_desktopDeb);
    for (const char* library : {"tplus-gateway (=", "libqt6webenginewidgets6", "libqt6widgets6"})
        EXPECT_TRUE(desktop.contains(QString::fromLatin1(library)))
            << library << " missing from: " << desktop.toStdString();

    QTemporaryDir control;
    ASSERT_EQ(run("dpkg-deb", {"--control", s_deb, control.path()}).exitCode, 0);
    for (const char* script : {"postinst", "prerm", "postrm"})
        EXPECT_TRUE(QFileInfo(control.filePath(script)).isExecutable()) << script;
    EXPECT_TRUE(readText(control.filePath("conffiles")).contains("/etc/default/tplus-gateway"));
}

TEST_F(Package, UnpackedProgramsMakeTheDatabasesAndAnalyseAMessageFile) {
    QTemporaryDir root;
    ASSERT_EQ(run("dpkg", {"-x", s_deb, root.path()}).exitCode, 0);
    tplus::test::ProgramDir dir(false);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TPLUS_HOME", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VESK_PASS_DELAY_MS", "0");

    const CommandResult created =
        run(root.filePath("usr/bin/tplus-db"), {"create"}, dir.path(), env);
    ASSERT_EQ(created.exitCode, 0) << created.output.toStdString();
    ASSERT_TRUE(QFile::exists(dir.file("t+.mdb")));
    ASSERT_TRUE(QFile::exists(dir.file("t+it.mdb")));

    dir.writeLines("vesk.ini", {"", "0", "", ""});
    dir.writeLines("46000,5.vesk",
                   {"+CMGL: 1,\"REC UNREAD\",\"+34600000007\",,\"08/05/07,08:40:12+08\"",
                    "vesk0012,01,0004D2A06414004C080305140E"});
    const CommandResult analysed = run(root.filePath("usr/bin/vesk"), {}, dir.path(), env);
    EXPECT_EQ(analysed.exitCode, 0) << analysed.output.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("46000,5.vesk"))) << analysed.output.toStdString();
    auto t = dir.open("t+");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->scalar("SELECT COUNT(*) FROM Recepcion_Tplus WHERE nserie = 1234").toInt(), 1);
    EXPECT_EQ(t->scalar("SELECT COUNT(*) FROM Tarvolin WHERE nserie = 1234").toInt(), 1);
}

// The unit's Environment= lines and the program of its ExecStart.
struct Unit {
    QStringList environment;
    QString program;
};

Unit readUnit() {
    Unit unit;
    const QString text = readText(TPLUS_SOURCE_DIR "/packaging/tplus-gateway.service");
    for (const QString& line : text.split('\n')) {
        if (line.startsWith("Environment="))
            unit.environment << line.mid(12);
        else if (line.startsWith("ExecStart="))
            unit.program = line.section(QLatin1String("exec "), 1).remove('\'').trimmed();
    }
    return unit;
}

TEST(ServiceUnit, PassesSystemdVerification) {
    if (QStandardPaths::findExecutable("systemd-analyze").isEmpty())
        GTEST_SKIP() << "systemd-analyze is not on this machine";
    // The unit as installed, but with the program of this build.
    QTemporaryDir dir;
    QString text = readText(TPLUS_SOURCE_DIR "/packaging/tplus-gateway.service");
    text.replace("exec /usr/bin/pellinor", "exec " TPLUS_BUILD_DIR "/bin/pellinor");
    QFile unit(dir.filePath("tplus-gateway.service"));
    ASSERT_TRUE(unit.open(QIODevice::WriteOnly));
    unit.write(text.toUtf8());
    unit.close();
    const CommandResult verified = run("systemd-analyze", {"verify", unit.fileName()});
    // Only complaints about this unit count; the host's own units are not ours.
    QStringList ours;
    for (const QString& line : verified.output.split('\n', Qt::SkipEmptyParts))
        if (line.contains("tplus-gateway"))
            ours << line;
    EXPECT_TRUE(ours.isEmpty()) << ours.join('\n').toStdString();
    EXPECT_TRUE(text.contains("Restart=on-failure"));
    EXPECT_TRUE(text.contains("SupplementaryGroups=dialout"));
}

// The unit keeps the gateway to its program directory, the serial ports and
// the network: systemd's own rating stays below "medium" exposure.
TEST(ServiceUnit, IsHardenedBelowMediumExposure) {
    const QString text = readText(TPLUS_SOURCE_DIR "/packaging/tplus-gateway.service");
    for (const char* line :
         {"NoNewPrivileges=yes", "ProtectSystem=strict", "ReadWritePaths=/var/lib/tplus",
          "ProtectHome=yes", "PrivateTmp=yes", "UMask=0007", "LimitCORE=0"})
        EXPECT_TRUE(text.split('\n').contains(QString::fromLatin1(line))) << line;
    if (QStandardPaths::findExecutable("systemd-analyze").isEmpty())
        GTEST_SKIP() << "systemd-analyze is not on this machine";
    const CommandResult rated =
        run("systemd-analyze",
            {"security", "--offline=yes", TPLUS_SOURCE_DIR "/packaging/tplus-gateway.service"});
    const QRegularExpressionMatch level =
        QRegularExpression("Overall exposure level for tplus-gateway.service: ([0-9.]+)")
            .match(rated.output);
    if (!level.hasMatch() && rated.output.contains("--offline"))
        GTEST_SKIP() << "this systemd-analyze cannot rate a unit file offline";
    ASSERT_TRUE(level.hasMatch()) << rated.output.toStdString();
    EXPECT_LT(level.captured(1).toDouble(), 5.0) << rated.output.toStdString();
}

TEST(ServiceUnit, GatewayRunsACycleWithTheUnitsEnvironmentAndEndsOnSigterm) {
    const Unit unit = readUnit();
    ASSERT_EQ(unit.program, "/usr/bin/pellinor");
    ASSERT_TRUE(unit.environment.contains("QT_QPA_PLATFORM=offscreen"));

    tplus::test::ProgramDir dir;
    QDir(dir.path()).mkpath("histo");
    tplus::tools::ModemSimulator sim(dir.path());
    ASSERT_TRUE(sim.start({{1, "REC UNREAD", "+34600000007", "08/05/07,08:40:12+08",
                            "vesk0012,01,0004D2A06414004C080305140E"}}))
        << sim.errorString().toStdString();
    dir.writeLines("modem.ini", tplus::test::modemIniLines(sim.devicePath(), "1000"));

    // The unit's environment alone, the program directory moved to the test's.
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    for (const QString& assignment : unit.environment) {
        const qsizetype equals = assignment.indexOf('=');
        env.insert(assignment.left(equals), assignment.mid(equals + 1));
    }
    env.insert("TPLUS_HOME", dir.path());
    QProcess gateway;
    gateway.setProcessChannelMode(QProcess::MergedChannels);
    gateway.setProcessEnvironment(env);
    gateway.setWorkingDirectory(dir.path());
    gateway.start(TPLUS_BUILD_DIR "/bin/pellinor", {});
    ASSERT_TRUE(gateway.waitForStarted(5000));

    const bool listed = sim.waitFor(
        [](const QList<tplus::tools::ModemSimulator::LogEntry>& log) {
            for (const auto& entry : log)
                if (entry.kind == "cmd" && entry.text.toLower().startsWith("at+cmgl"))
                    return true;
            return false;
        },
        60000);
    EXPECT_TRUE(listed) << QString::fromLocal8Bit(gateway.readAll()).toStdString();
    ::kill(static_cast<pid_t>(gateway.processId()), SIGTERM);
    ASSERT_TRUE(gateway.waitForFinished(30000));
    EXPECT_EQ(gateway.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(gateway.exitCode(), 0) << QString::fromLocal8Bit(gateway.readAll()).toStdString();
}

} // namespace
