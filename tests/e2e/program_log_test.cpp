// Each program's errors as the system log takes them from standard error:
// once, one line, in the program's or the area's category, and never with
// the password of the settings that failed.
#include "loopback_server.h"
#include "modem_ini.h"
#include "program_dir_fixture.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

namespace {

const QString kPassword = QStringLiteral("secret-pw");

struct LogCase {
    const char* program;
    QStringList arguments;
    bool forcedCheck; // the gateway: one check on SIGUSR1, then SIGTERM
    const char* category;
    const char* text; // what the one line holds after "category: "
};

QStringList modemIni(const QString& mailHost) {
    return tplus::test::modemIniLines("COM0", "600000", false, mailHost, "u", kPassword);
}

void PrintTo(const LogCase& c, std::ostream* os) {
    *os << c.program;
}

class ProgramLog : public ::testing::TestWithParam<LogCase> {};

TEST_P(ProgramLog, AnErrorReachesStandardErrorOnceInItsCategoryWithoutThePassword) {
    const LogCase c = GetParam();
    tplus::test::ProgramDir dir(false);
    // Every database and the mailbox on loopback ports where nothing listens.
    const int port = tplus::test::unusedLoopbackPort();
    const QString server = QStringLiteral("u:%1@127.0.0.1:%2").arg(kPassword).arg(port);
    dir.writeLines("databases.ini", {"t+=postgresql://" + server + "/fixed",
                                     "t+it=postgresql://" + server + "/lift"});
    // A password in databases.ini is used only while others cannot read it.
    ASSERT_TRUE(
        QFile::setPermissions(dir.file("databases.ini"), QFile::ReadOwner | QFile::WriteOwner));
    dir.writeLines("modem.ini", modemIni(QStringLiteral("127.0.0.1:%1").arg(port)));
    dir.writeLines("vesk.ini", {"", "0", "", ""});

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TPLUS_HOME", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VESK_PASS_DELAY_MS", "0");
    env.remove("QT_LOGGING_RULES");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(TPLUS_BIN_DIR "/") + c.program, c.arguments);
    ASSERT_TRUE(process.waitForStarted(5000));
    if (c.forcedCheck) {
        ASSERT_FALSE(process.waitForFinished(1000));
        ::kill(static_cast<pid_t>(process.processId()), SIGUSR1);
        // The cycle reads the mail some 22 s after the tick.
        QByteArray err;
        for (int i = 0; i < 900 && !err.contains(c.text); ++i) {
            process.waitForReadyRead(100);
            err += process.readAllStandardError();
        }
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(20000));
        err += process.readAllStandardError();
        process.setProperty("err", err);
    } else {
        ASSERT_TRUE(process.waitForFinished(60000));
        process.setProperty("err", process.readAllStandardError());
    }
    const QString err = QString::fromLocal8Bit(process.property("err").toByteArray());
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());

    QStringList lines;
    for (const QString& line : err.split('\n'))
        if (line.contains(QLatin1String(c.text)))
            lines << line;
    ASSERT_EQ(lines.size(), 1) << err.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1String(c.category) + QStringLiteral(": ")))
        << lines[0].toStdString();
    EXPECT_FALSE(err.contains(kPassword)) << err.toStdString();
    EXPECT_FALSE(out.contains(kPassword)) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramLog,
    ::testing::Values(
        LogCase{"pellinor", {}, true, "gateway.mail", "not read: server unreachable"},
        LogCase{"vesk",
                {},
                false,
                "analyzer.pass",
                "The analyzer pass stopped: Cannot open database \"t+\""},
        LogCase{"tarvolin", {}, false, "desktop", "Cannot open database \"t+\""},
        LogCase{"tplus-db", {"create"}, false, "database", "t+: Cannot open database \"t+\""},
        LogCase{"tplus-report",
                {"--pdf", "report.pdf"},
                false,
                "desktop.report",
                "Cannot open database \"t+\""}),
    [](const ::testing::TestParamInfo<LogCase>& info) {
        QString name = QString::fromLatin1(info.param.program);
        name.remove('-');
        return name.toStdString();
    });

} // namespace
