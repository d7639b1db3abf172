#include "file_filter.h"
#include "program_dir_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace tplus::desktop;

namespace {

QProcessEnvironment programEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TPLUS_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

void writeTracingScript(const QString& path, const QString& trace, const char* who) {
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QByteArray("#!/bin/sh\necho ") + who + " \"$1\" >> " + trace.toLocal8Bit() + "\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// The program starts belquist from its own folder, whatever a member of the
// program directory's group plants there.
TEST(DesktopProgram, StartRunsTheInstalledBelquistNeverAPlantedOne) {
    tplus::test::ProgramDir dir;
    QTemporaryDir installed;
    ASSERT_TRUE(installed.isValid());
    const QString tarvolin = installed.filePath("tarvolin");
    // A hard link: the program's own folder is where it was started from.
    ASSERT_EQ(::link(TPLUS_BIN_DIR "/tarvolin", tarvolin.toLocal8Bit().constData()), 0);
    const QString trace = dir.file("belquist-trace.txt");
    writeTracingScript(installed.filePath("belquist"), trace, "installed");
    writeTracingScript(dir.file("belquist"), trace, "planted");
    writeTracingScript(dir.file("belquist.exe"), trace, "planted");

    QProcess program;
    program.setProcessEnvironment(programEnvironment(dir.path()));
    program.start(tarvolin, {QStringLiteral("x")});
    ASSERT_TRUE(program.waitForStarted(30000));
    for (int i = 0; i < 200 && !QFileInfo::exists(trace); ++i)
        QThread::msleep(50);
    QThread::msleep(300);
    program.kill();
    program.waitForFinished(10000);
    QFile seen(trace);
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly)) << program.readAllStandardError().toStdString();
    EXPECT_EQ(seen.readAll(), QByteArray("installed t+\n"));
}

TEST(DesktopProgram, StartWithoutTheFixedDatabaseEndsWithTheDatabaseError) {
    tplus::test::ProgramDir dir(false);
    QProcess tarvolin;
    tarvolin.setProcessEnvironment(programEnvironment(dir.path()));
    tarvolin.start(QStringLiteral(TPLUS_BIN_DIR "/tarvolin"), {});
    ASSERT_TRUE(tarvolin.waitForFinished(30000));
    EXPECT_EQ(tarvolin.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(tarvolin.readAllStandardError());
    EXPECT_TRUE(errors.contains(dir.file("t+.mdb"))) << errors.toStdString();
}

TEST(DesktopProgram, StartsOffscreenOnAProvisionedDirectory) {
    tplus::test::ProgramDir dir;
    QProcess tarvolin;
    tarvolin.setProcessEnvironment(programEnvironment(dir.path()));
    tarvolin.start(QStringLiteral(TPLUS_BIN_DIR "/tarvolin"), {QStringLiteral("x")});
    ASSERT_TRUE(tarvolin.waitForStarted(30000));
    // Still running once its start-up is done: it waits for the operator.
    EXPECT_FALSE(tarvolin.waitForFinished(2000))
        << QString::fromLocal8Bit(tarvolin.readAllStandardError()).toStdString();
    tarvolin.kill();
    tarvolin.waitForFinished(10000);
}

// Root's desktop manager runs its browser without the sandbox: said once.
TEST(DesktopProgram, AsRootTheSwitchedOffSandboxIsToldOnce) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only as root";
    tplus::test::ProgramDir dir;
    QProcess tarvolin;
    tarvolin.setProcessEnvironment(programEnvironment(dir.path()));
    tarvolin.start(QStringLiteral(TPLUS_BIN_DIR "/tarvolin"), {QStringLiteral("x")});
    ASSERT_TRUE(tarvolin.waitForStarted(30000));
    EXPECT_FALSE(tarvolin.waitForFinished(3000));
    tarvolin.kill();
    tarvolin.waitForFinished(10000);
    const QString errors = QString::fromLocal8Bit(tarvolin.readAllStandardError());
    EXPECT_EQ(errors.count(QLatin1String("running as root: the browser's sandbox is switched off")),
              1)
        << errors.toStdString();
}

TEST(DesktopFileFilter, PairsBecomeFileDialogFilters) {
    const std::pair<QString, QString> cases[] = {
        {"ficheros csv|*.csv", "ficheros csv (*.csv)"},
        {"*.mdb|*.mdb", "*.mdb (*.mdb)"},
        {"Ficheros mdb|*.mdb", "Ficheros mdb (*.mdb)"},
        {"Text|*.txt;*.csv|All|*.*", "Text (*.txt *.csv);;All (*.*)"},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(qtFileFilter(filter), expected) << filter.toStdString();
    EXPECT_EQ(withDefaultSuffix("/tmp/copy", "mdb"), QStringLiteral("/tmp/copy.mdb"));
    EXPECT_EQ(withDefaultSuffix("/tmp/copy.db", "mdb"), QStringLiteral("/tmp/copy.db"));
}
