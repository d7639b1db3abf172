// Every program answers --help and --version and refuses an unknown option,
// all without touching its program directory.
#include "program_dir_fixture.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& home) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TPLUS_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VESK_PASS_DELAY_MS", "0");
    env.remove("XDG_RUNTIME_DIR");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home);
    process.start(QStringLiteral(TPLUS_BIN_DIR "/") + program, arguments);
    ProgramRun run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QStringList everything(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(ProgramsCommandLine, HelpVersionAndUnknownOptionsChangeNothing) {
    struct Case {
        const char* program;
        QStringList arguments;
        int exitCode;
        const char* out; // how standard output begins
        const char* err; // how standard error begins
    } cases[] = {
        {"vesk", {"--help"}, 0, "usage: vesk\n", ""},
        {"vesk", {"--version"}, 0, "vesk 1.0\n", ""},
        {"vesk", {"--bogus"}, 2, "", "vesk: unknown option \"--bogus\"\nusage: vesk\n"},
        {"vesk", {"-x", "--help"}, 0, "usage: vesk\n", ""},
        {"pellinor", {"--help"}, 0, "usage: pellinor [--status]\n", ""},
        {"pellinor", {"--version"}, 0, "pellinor 1.0\n", ""},
        {"pellinor",
         {"-v"},
         2,
         "",
         "pellinor: unknown option \"-v\"\nusage: pellinor [--status]\n"},
        {"tarvolin", {"--help"}, 0, "usage: tarvolin [i [open]]\n", ""},
        {"tarvolin", {"--version"}, 0, "tarvolin 1.0\n", ""},
        {"tarvolin", {"i", "-open"}, 2, "", "tarvolin: unknown option \"-open\"\n"},
        {"tplus-db", {"--help"}, 0, "usage: tplus-db create", ""},
        {"tplus-db", {"--version"}, 0, "tplus-db 1.0\n", ""},
        {"tplus-db", {"create", "--force"}, 2, "", "tplus-db: unknown option \"--force\"\n"},
        {"tplus-report", {"--help"}, 0, "usage: tplus-report [--lift-and-shift]", ""},
        {"tplus-report", {"--version"}, 0, "tplus-report 1.0\n", ""},
        {"tplus-screens", {"--help"}, 0, "usage: tplus-screens FOLDER REFERENCE\n", ""},
        {"tplus-screens", {"--version"}, 0, "tplus-screens 1.0\n", ""},
        {"modem-sim", {"--version"}, 0, "modem-sim 1.0\n", ""},
        {"modem-sim",
         {"--bogus"},
         2,
         "",
         "modem-sim: unknown option \"--bogus\"\nusage: modem-sim"},
        {"tplus-report",
         {"--pdf", "r.pdf", "--html"},
         2,
         "",
         "tplus-report: unknown option \"--html\"\nusage: tplus-report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments.join(' ').toStdString());
        tplus::test::ProgramDir dir(false);
        dir.writeLines("1.vesk", {"+CMGL: 1,\"REC UNREAD\",\"+34600\",,\"x\"", "vesk0012,00"});
        const QStringList before = everything(dir.path());
        const ProgramRun run = runProgram(c.program, c.arguments, dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // A stream with nothing expected stays empty: no platform notes either.
        if (*c.out == '\0') {
            EXPECT_EQ(run.out, "");
        } else {
            EXPECT_TRUE(run.out.startsWith(c.out)) << run.out.toStdString();
        }
        if (*c.err == '\0') {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_TRUE(run.err.startsWith(c.err)) << run.err.toStdString();
        }
        EXPECT_EQ(everything(dir.path()), before);
    }
}

// "i" and "open" are the desktop manager's own parameters, not options: the
// program goes on to its start, which here stops at the missing database.
TEST(ProgramsCommandLine, DesktopParametersAreNotRefused) {
    tplus::test::ProgramDir dir(false);
    const ProgramRun run = runProgram("tarvolin", {"i", "open"}, dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("t+.mdb")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("unknown option")) << run.err.toStdString();
}

// The simulator's help says what each option does, not only its name.
TEST(ProgramsCommandLine, SimulatorHelpExplainsItsOptions) {
    tplus::test::ProgramDir dir(false);
    const ProgramRun run = runProgram("modem-sim", {"--help"}, dir.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith("usage: modem-sim [--store FILE]")) << run.out.toStdString();
    for (const char* explained : {"--drop-after N        drop the line (close the device and end)",
                                  "--signal RSSI,BER     what +CSQ answers"})
        EXPECT_TRUE(run.out.contains(explained)) << explained;
}

} // namespace
