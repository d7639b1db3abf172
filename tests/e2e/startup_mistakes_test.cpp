// The mistakes of a site's first week, each made on the real program: a
// database made by root in a folder the service cannot write, a program
// directory that is not there, is a file or cannot be written, a missing
// modem.ini, typos in the settings (through --check and a normal start), no
// display (with and without a bad option, and as a service).
// Each ends with its exit status and one message that names the path and
// what is wrong.
#include "other_user.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tplus::test;

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// A site: a program directory with both databases made by root, and a home
// for the user who runs the program.
// How the program meets the screen: the offscreen platform of the tests, no
// display from a terminal (an administrator's shell over ssh), or none as a
// service: started by systemd, or with no controlling terminal (cron, an
// init script, setsid).
enum class Display { Offscreen, None, NoneAsAService, NoneWithoutTerminal };

// A pseudo-terminal for the program to take as its controlling terminal, as
// a login shell gives one.
class Terminal {
public:
    Terminal() : m_master(::posix_openpt(O_RDWR | O_NOCTTY)) {
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_slave = ::ptsname(m_master);
    }
    ~Terminal() {
        if (m_master >= 0)
            ::close(m_master);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    // In the child: a session of its own, whose first terminal opened becomes
    // its controlling one.
    void becomeControllingIn(QProcess& process) const {
        const QByteArray slave = m_slave;
        process.setChildProcessModifier([slave] {
            ::setsid();
            ::open(slave.constData(), O_RDWR);
        });
    }
    bool ok() const { return !m_slave.isEmpty(); }

private:
    int m_master;
    QByteArray m_slave;
};

class Site {
public:
    Site() {
        QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ExeOwner | QFile::ReadGroup |
                                                 QFile::ExeGroup | QFile::ReadOther |
                                                 QFile::ExeOther);
        QDir(m_root.path()).mkpath("home");
        QDir(m_root.path()).mkpath("tplus");
        if (canRunAsOtherUsers())
            ::chown(QFile::encodeName(file("home")).constData(), kNobody, kNoGroup);
        m_home = file("tplus");
        run("tplus-db", {"create"});
    }
    QString file(const QString& name) const { return m_root.filePath(name); }
    QString home() const { return m_home; }
    void setHome(const QString& path) { m_home = path; }
    void setDisplay(Display display) { m_display = display; }
    void write(const QString& name, const QByteArray& text) const {
        QFile f(QDir(m_home).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write(text);
    }
    // A folder (or file) of the site that another user may write or not.
    void allow(const QString& path, QFile::Permissions permissions) const {
        ASSERT_TRUE(QFile::setPermissions(path, permissions)) << path.toStdString();
    }
    // Starts a program of the build as the site's display says, as nobody or
    // as the test's own user.
    void start(QProcess& process, const QString& program, const QStringList& arguments,
               bool asNobody = false) const {
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(file("home"));
        QString path = QStringLiteral(TPLUS_BIN_DIR "/") + program;
        QStringList words = arguments;
        if (m_display == Display::None) {
            EXPECT_TRUE(m_terminal.ok()) << "no pseudo-terminal for the program";
            m_terminal.becomeControllingIn(process);
        }
        if (asNobody) {
            words = asUser(kNobody, kNoGroup, path, words);
            path = "/usr/bin/setpriv";
        }
        if (m_display == Display::NoneWithoutTerminal) {
            words = QStringList{"--wait", path} + words;
            path = "/usr/bin/setsid";
        }
        process.start(path, words);
    }
    ProgramRun run(const QString& program, const QStringList& arguments,
                   bool asNobody = false) const {
        QProcess process;
        start(process, program, arguments, asNobody);
        ProgramRun result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TPLUS_HOME", m_home);
        env.insert("HOME", file("home"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VESK_PASS_DELAY_MS", "0");
        env.remove("XDG_RUNTIME_DIR");
        env.remove("INVOCATION_ID");
        if (m_display != Display::Offscreen) {
            for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                env.remove(variable);
        }
        if (m_display == Display::NoneAsAService)
            env.insert("INVOCATION_ID", "0123456789abcdef0123456789abcdef");
        return env;
    }

    // Starts a program that runs on until it has said this on standard error
    // (or 30 s have gone), then ends it; all it said.
    QString runUntilSaid(const QString& program, const QString& text) const {
        QProcess process;
        start(process, program, {});
        QString said;
        for (int waited = 0; !said.contains(text) && waited < 30000; waited += 200) {
            if (process.waitForFinished(200))
                break;
            said += QString::fromLocal8Bit(process.readAllStandardError());
        }
        process.waitForFinished(1000); // a second telling would come right after
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
        return said + QString::fromLocal8Bit(process.readAllStandardError());
    }

private:
    QTemporaryDir m_root;
    QString m_home;
    Display m_display = Display::Offscreen;
    Terminal m_terminal;
};

constexpr QFile::Permissions kReadOnlyForOthers =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions kFolderReadOnlyForOthers =
    kReadOnlyForOthers | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
constexpr QFile::Permissions kWritableByAll =
    kReadOnlyForOthers | QFile::WriteGroup | QFile::WriteOther;

struct Mistake {
    const char* name;
    std::function<void(Site&)> make;
    const char* program;
    QStringList arguments;
    bool asNobody;
    int exitCode;
    // The one message, with "%1" for the program directory and "%2" for the
    // folder of the site.
    const char* message;
    bool onOutput = false;     // --check answers on standard output
    bool usageFollows = false; // the message is followed by the usage
};

QString expand(const char* text, const Site& site) {
    return QString::fromUtf8(text)
        .replace("%1", site.home())
        .replace("%2", QDir::cleanPath(site.file("")) + '/');
}

QStringList linesOf(const QString& text) {
    return text.split('\n', Qt::SkipEmptyParts);
}

// t+=<folder>/db/t+.mdb made by root, 0644 in a 0755 folder, and a program
// directory the user may write.
void rootsDatabaseElsewhere(Site& site, QFile::Permissions file) {
    QDir(site.file("")).mkpath("db");
    ASSERT_TRUE(QFile::rename(site.home() + "/t+.mdb", site.file("db/t+.mdb")));
    site.allow(site.file("db/t+.mdb"), file);
    site.allow(site.file("db"), kFolderReadOnlyForOthers);
    // Shared as a site shares it: writable by all here, new files of its group.
    ASSERT_EQ(::chmod(QFile::encodeName(site.home()).constData(), 02777), 0);
    site.write("databases.ini", ("t+=" + site.file("db/t+.mdb") + "\r\n").toUtf8());
    site.write("vesk.ini", "\r\n0\r\n\r\n\r\n");
}

void readOnlyDatabase(Site& site) {
    rootsDatabaseElsewhere(site, kReadOnlyForOthers);
}

void writableDatabaseInAReadOnlyFolder(Site& site) {
    rootsDatabaseElsewhere(site, kWritableByAll);
}

// modem.ini of a site with a modem on /dev/ttyUSB0, with one value changed.
QByteArray modemIni(int line, const char* value) {
    QByteArray text;
    const char* values[] = {"/dev/ttyUSB0", "3", "2", "0", "1", "300000", "no", "no", "", "", ""};
    for (int i = 0; i < 11; ++i)
        text += "label\r\n" + QByteArray(2 * (i + 1) == line ? value : values[i]) + "\r\n";
    return text;
}

void withModemIni(Site& site, int line, const char* value) {
    site.write("modem.ini", modemIni(line, value));
    site.write("vesk.ini", "\r\n0\r\n\r\n\r\n");
}

TEST(StartupMistakes, EachEndsWithItsStatusAndOneMessageNamingThePath) {
    const char* const lacksFile =
        "Cannot open database \"t+\" (%2db/t+.mdb): user \"nobody\" has no write permission on "
        "the file %2db/t+.mdb";
    const char* const lacksFolder =
        "Cannot open database \"t+\" (%2db/t+.mdb): user \"nobody\" has no write permission on "
        "its folder %2db, where the database keeps its -wal and -shm files";
    const auto missingHome = [](Site& site) { site.setHome(site.file("no/such/dir")); };
    const auto fileAsHome = [](Site& site) { site.setHome(site.home() + "/t+.mdb"); };
    const auto unwritableHome = [](Site& site) {
        site.allow(site.home(), kFolderReadOnlyForOthers);
        site.write("modem.ini", "");
    };
    const auto noModemIni = [](Site&) {};
    const auto soundSettings = [](Site& site) { withModemIni(site, 14, "si"); };
    const char* const soundLine = "%1: the settings are sound";
    const char* const noSuchHome =
        "The program directory %1 cannot be used: No such file or directory";
    const char* const homeIsAFile = "The program directory %1 cannot be used: Not a directory";
    const char* const noModemIniLine =
        "Cannot read the settings file %1/modem.ini: No such file or directory";
    const auto unknownAlias = [](Site& site) {
        withModemIni(site, 14, "si");
        site.write("databases.ini", "tplus=/srv/tplus/t+.mdb\r\n");
    };
    const char* const unknownAliasLine =
        "%1/databases.ini line 1: \"tplus=/srv/tplus/t+.mdb\": expected the alias \"t+\" or "
        "\"t+it\" before \"=\"";
    const auto noDisplay = [](Site& site) { site.setDisplay(Display::None); };
    const auto serviceWithoutDisplay = [](Site& site) {
        site.setDisplay(Display::NoneAsAService);
        site.write("vesk.ini", "\r\n0\r\n\r\n\r\n");
    };
    const auto noTerminalNorDisplay = [](Site& site) {
        site.setDisplay(Display::NoneWithoutTerminal);
        site.write("vesk.ini", "\r\n0\r\n\r\n\r\n");
    };
    const char* const noDisplayLine =
        "no display: set DISPLAY, or QT_QPA_PLATFORM=offscreen to run headless";
    const Mistake mistakes[] = {
        {"no display", noDisplay, "pellinor", {}, false, 2, noDisplayLine},
        {"no display", noDisplay, "vesk", {}, false, 2, noDisplayLine},
        {"no display", noDisplay, "tarvolin", {"x", "open"}, false, 2, noDisplayLine},
        {"no display and a bad option",
         noDisplay,
         "pellinor",
         {"--bogus"},
         false,
         2,
         "pellinor: unknown option \"--bogus\"",
         false,
         true},
        {"no display and a bad option",
         noDisplay,
         "vesk",
         {"-x"},
         false,
         2,
         "vesk: unknown option \"-x\"",
         false,
         true},
        {"no display and a bad option",
         noDisplay,
         "tarvolin",
         {"i", "--open"},
         false,
         2,
         "tarvolin: unknown option \"--open\"",
         false,
         true},
        {"a service without a display runs headless",
         serviceWithoutDisplay,
         "pellinor",
         {},
         false,
         1,
         noModemIniLine},
        {"a service without a display runs headless",
         serviceWithoutDisplay,
         "vesk",
         {},
         false,
         0,
         "analyzer.pass: 0 files: 0 readings stored, 0 files rejected"},
        {"the desktop needs a display even as a service",
         serviceWithoutDisplay,
         "tarvolin",
         {},
         false,
         2,
         noDisplayLine},
        {"without a terminal nor a display runs headless",
         noTerminalNorDisplay,
         "pellinor",
         {},
         false,
         1,
         noModemIniLine},
        {"without a terminal nor a display runs headless",
         noTerminalNorDisplay,
         "vesk",
         {},
         false,
         0,
         "analyzer.pass: 0 files: 0 readings stored, 0 files rejected"},
        {"the desktop needs a display even without a terminal",
         noTerminalNorDisplay,
         "tarvolin",
         {},
         false,
         2,
         noDisplayLine},
        {"read-only database", readOnlyDatabase, "vesk", {}, true, 1, lacksFile},
        {"read-only database", readOnlyDatabase, "tarvolin", {}, true, 1, lacksFile},
        {"read-only database", readOnlyDatabase, "tplus-db", {"upgrade", "t+"}, true, 1, lacksFile},
        {"read-only database",
         readOnlyDatabase,
         "tplus-report",
         {"--pdf", "r.pdf"},
         true,
         1,
         lacksFolder},
        {"database in a read-only folder",
         writableDatabaseInAReadOnlyFolder,
         "vesk",
         {},
         true,
         1,
         lacksFolder},
        {"missing program directory", missingHome, "pellinor", {}, false, 1, noSuchHome},
        {"missing program directory", missingHome, "vesk", {}, false, 1, noSuchHome},
        {"missing program directory", missingHome, "tarvolin", {}, false, 1, noSuchHome},
        {"program directory is a file", fileAsHome, "pellinor", {}, false, 1, homeIsAFile},
        {"program directory is a file", fileAsHome, "tarvolin", {}, false, 1, homeIsAFile},
        {"unwritable program directory",
         unwritableHome,
         "pellinor",
         {},
         true,
         1,
         "The program directory %1 cannot be used: Permission denied"},
        {"no modem.ini", noModemIni, "pellinor", {}, false, 1, noModemIniLine},
        {"sound settings", soundSettings, "pellinor", {"--check"}, false, 0, soundLine, true},
        {"sound settings", soundSettings, "vesk", {"--check"}, false, 0, soundLine, true},
        {"sound settings", soundSettings, "tarvolin", {"--check"}, false, 0, soundLine, true},
        {"yes for si",
         [](Site& site) { withModemIni(site, 14, "yes"); },
         "pellinor",
         {"--check"},
         false,
         1,
         "%1/modem.ini line 14: \"yes\": expected \"si\" or \"no\" (delete after "
         "processing); the deletion after processing is left as it was",
         true},
        {"interval with its unit",
         [](Site& site) { withModemIni(site, 12, "5 min"); },
         "pellinor",
         {"--check"},
         false,
         1,
         "%1/modem.ini line 12: \"5 min\": not a valid integer value: expected whole "
         "milliseconds, 0 for no periodic check",
         true},
        {"unknown alias", unknownAlias, "vesk", {"--check"}, false, 1, unknownAliasLine, true},
        {"unknown alias", unknownAlias, "vesk", {}, false, 1, unknownAliasLine},
        {"unknown scheme",
         [](Site& site) { site.write("databases.ini", "t+=postgressql://op@127.0.0.1/t\r\n"); },
         "tarvolin",
         {"--check"},
         false,
         1,
         "%1/databases.ini line 1: \"t+=postgressql://op@127.0.0.1/t\": expected postgresql:// "
         "(or postgres://) for a server, or a file",
         true},
        {"line without =",
         [](Site& site) { site.write("databases.ini", "t+ /srv/t+.mdb\r\n"); },
         "tarvolin",
         {},
         false,
         1,
         "%1/databases.ini line 1: \"t+ /srv/t+.mdb\": expected alias=file or "
         "alias=postgresql://user@host/database"},
        {"missing program directory",
         missingHome,
         "pellinor",
         {"--check"},
         false,
         1,
         noSuchHome,
         true},
    };
    bool skipped = false;
    for (const Mistake& m : mistakes) {
        SCOPED_TRACE(std::string(m.name) + ": " + m.program);
        if (m.asNobody && !canRunAsOtherUsers()) {
            skipped = true;
            continue;
        }
        Site site;
        m.make(site);
        const ProgramRun run = site.run(m.program, m.arguments, m.asNobody);
        EXPECT_EQ(run.exitCode, m.exitCode) << run.err.toStdString();
        const QString& said = m.onOutput ? run.out : run.err;
        const QStringList lines = linesOf(said);
        ASSERT_FALSE(lines.isEmpty()) << run.err.toStdString();
        if (m.usageFollows) {
            EXPECT_TRUE(lines.at(1).startsWith("usage: ")) << said.toStdString();
        } else {
            EXPECT_EQ(lines.size(), 1) << said.toStdString() << run.err.toStdString();
        }
        EXPECT_TRUE(lines.first().endsWith(expand(m.message, site))) << said.toStdString();
        if (m.onOutput) {
            EXPECT_EQ(run.err, "");
        }
        EXPECT_FALSE(QFileInfo::exists(site.file("no"))) << "the program made its directory";
    }
    if (skipped)
        GTEST_SKIP() << "the cases of another user need root";
}

// tplus-db check tells a logger database it cannot open from a file that is
// not a logger database.
TEST(StartupMistakes, CheckTellsAnUnopenableDatabaseFromAForeignOne) {
    if (!canRunAsOtherUsers())
        GTEST_SKIP() << "needs root to run as another user";
    Site site;
    readOnlyDatabase(site);
    const ProgramRun unopenable = site.run("tplus-db", {"check", site.file("db/t+.mdb")}, true);
    EXPECT_EQ(unopenable.exitCode, 3) << unopenable.out.toStdString();
    EXPECT_EQ(unopenable.out,
              expand("%2db/t+.mdb cannot be opened, so whether it is a logger database is not "
                     "known: Cannot open database %2db/t+.mdb: user \"nobody\" has no write "
                     "permission on its folder %2db, where the database keeps its -wal and -shm "
                     "files\n",
                     site));

    const ProgramRun readable = site.run("tplus-db", {"check", site.file("db/t+.mdb")});
    EXPECT_EQ(readable.exitCode, 0) << readable.out.toStdString();
    {
        QProcess sqlite;
        sqlite.start("/usr/bin/python3", {"-c",
                                          "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                                          "c.execute('create table other(a)'); c.commit()",
                                          site.file("db/other.mdb")});
        ASSERT_TRUE(sqlite.waitForFinished(10000));
    }
    const ProgramRun foreign = site.run("tplus-db", {"check", site.file("db/other.mdb")}, true);
    EXPECT_EQ(foreign.exitCode, 1) << foreign.out.toStdString();
    EXPECT_TRUE(foreign.out.startsWith(site.file("db/other.mdb") + " is not a logger database"))
        << foreign.out.toStdString();
}

// A normal start of the gateway with a typo in modem.ini: a yes/no line that
// is neither is told with what became of it, an interval with its unit stops
// the load naming the line; each once, and the gateway runs on.
TEST(StartupMistakes, TheGatewaySaysOnceWhatItDidWithATypo) {
    struct Case {
        int line;
        const char* value;
        const char* said;
    } cases[] = {
        {14, "yes",
         "%1/modem.ini line 14: \"yes\": expected \"si\" or \"no\" (delete after "
         "processing); the deletion after processing is left as it was"},
        {12, "5 min",
         "%1/modem.ini line 12: \"5 min\": not a valid integer value: expected whole "
         "milliseconds, 0 for no periodic check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Site site;
        withModemIni(site, c.line, c.value);
        const QString expected = expand(c.said, site);
        const QString said = site.runUntilSaid("pellinor", expected);
        EXPECT_EQ(said.count(expected), 1) << said.toStdString();
    }
}

// A normal start tells every problem that --check tells, with the same text,
// once: vesk.ini, alerts.ini of the analyzer; modem.ini, norquadi.ini and
// mail.ini of the gateway (which runs on and is ended).
TEST(StartupMistakes, AStartTellsOnceEachTypoThatTheCheckTells) {
    struct Case {
        const char* program;
        std::function<void(Site&)> make;
        int problems;
    } cases[] = {
        {"vesk",
         [](Site& site) {
             QDir(site.home()).mkpath("export");
             site.write("vesk.ini", "\r\nx\r\n\r\nexport\r\nmany\r\n0\r\n");
             site.write("alerts.ini", "sms = 600111222\r\ncolour = red\r\n");
         },
         5},
        {"pellinor",
         [](Site& site) {
             withModemIni(site, 6, "3");
             site.write("norquadi.ini", "1\r\n2\r\n");
             site.write("mail.ini", "timeout = soon\r\n");
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Site site;
        c.make(site);
        const ProgramRun check = site.run(c.program, {"--check"});
        EXPECT_EQ(check.exitCode, 1);
        const QStringList problems = linesOf(check.out);
        EXPECT_EQ(problems.size(), c.problems) << check.out.toStdString();
        const QString said = QString(c.program) == "vesk"
                                 ? site.run(c.program, {}).err
                                 : site.runUntilSaid(c.program, problems.value(0));
        for (const QString& problem : problems)
            EXPECT_EQ(said.count(problem), 1) << problem.toStdString() << "\n"
                                              << said.toStdString();
    }
}

} // namespace
