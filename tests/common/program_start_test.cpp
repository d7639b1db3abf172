#include "program_directory.h"
#include "program_start.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace tplus;

namespace {

class HomeGuard {
public:
    explicit HomeGuard(const QString& home) : m_old(qgetenv("TPLUS_HOME")) {
        qputenv("TPLUS_HOME", home.toLocal8Bit());
    }
    ~HomeGuard() {
        if (m_old.isEmpty())
            qunsetenv("TPLUS_HOME");
        else
            qputenv("TPLUS_HOME", m_old);
    }

private:
    QByteArray m_old;
};

void writeScript(const QString& path, const QByteArray& body, bool executable = true) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        p |= QFile::ExeOwner;
    f.setPermissions(p);
}

} // namespace

TEST(CommonProgramDirectory, HomeVariableElseExecutableDirectory) {
    QTemporaryDir dir;
    {
        HomeGuard home(dir.path() + "/");
        EXPECT_EQ(programDirectory(), QDir::cleanPath(dir.path()));
        EXPECT_EQ(programPath("vesk.ini"), dir.path() + "/vesk.ini");
    }
    const QByteArray saved = qgetenv("TPLUS_HOME");
    qunsetenv("TPLUS_HOME");
    EXPECT_EQ(programDirectory(), QCoreApplication::applicationDirPath());
    if (!saved.isEmpty())
        qputenv("TPLUS_HOME", saved);
}

TEST(CommonProgramStart, LooksInTheProgramDirectoryOnlyWithOrWithoutExe) {
    QTemporaryDir home, elsewhere;
    HomeGuard guard(home.path());
    writeScript(home.filePath("belquist"), "true");
    writeScript(home.filePath("plain.txt"), "true", false);
    writeScript(elsewhere.filePath("corvath"), "true");

    EXPECT_EQ(locateProgram("belquist.exe"), home.filePath("belquist"));
    EXPECT_EQ(locateProgram("belquist"), home.filePath("belquist"));
    EXPECT_TRUE(locateProgram("plain.txt").isEmpty()); // not executable
    // Neither PATH nor the current directory is searched.
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", elsewhere.path().toLocal8Bit() + ":" + oldPath);
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    EXPECT_TRUE(locateProgram("corvath.exe").isEmpty());
    EXPECT_FALSE(startProgram({"corvath.exe", {}, WindowMode::Hidden}));
    QDir::setCurrent(oldCwd);
    qputenv("PATH", oldPath);
}

TEST(CommonProgramStart, StartsWithArgumentsAndDoesNotWait) {
    QTemporaryDir home;
    HomeGuard guard(home.path());
    const QString out = home.filePath("out.txt");
    writeScript(home.filePath("belquist"),
                QByteArray("sleep 1; echo \"$1\" > ") + out.toLocal8Bit());
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(startProgram({"belquist.exe", {"t+"}, WindowMode::Hidden}));
    EXPECT_FALSE(QFileInfo::exists(out)); // returned before the program finished
    for (int i = 0; i < 100 && !QFileInfo::exists(out); ++i)
        QThread::msleep(50);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().trimmed(), QByteArray("t+"));
}

TEST(CommonProgramStart, TestsCanRecordStarts) {
    QList<ProgramStartRequest> seen;
    setProgramStarter([&](const ProgramStartRequest& r) {
        seen.append(r);
        return true;
    });
    EXPECT_TRUE(startProgram({"vesk.exe", {}, WindowMode::Hidden}));
    setProgramStarter({});
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().name, QStringLiteral("vesk.exe"));
}

TEST(CommonErrorApplication, AnExceptionInAHandlerIsShownAndTheProgramGoesOn) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(TPLUS_BIN_DIR "/../tests/error-application-probe"));
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.exitCode(), 0);
    const QByteArray err = probe.readAllStandardError();
    EXPECT_TRUE(err.contains("Cannot create file \"x\". broken")) << err.constData();
    EXPECT_TRUE(probe.readAllStandardOutput().contains("went on"));
}
