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

namespace {

// A program placed beside the running executable for the life of the object.
class InstalledScript {
public:
    InstalledScript(const QString& name, const QByteArray& body, bool executable = true)
        : m_path(QCoreApplication::applicationDirPath() + '/' + name) {
        writeScript(m_path, body, executable);
    }
    ~InstalledScript() { QFile::remove(m_path); }
    QString path() const { return m_path; }

private:
    QString m_path;
};

bool waitForFile(const QString& path) {
    for (int i = 0; i < 100 && !QFileInfo::exists(path); ++i)
        QThread::msleep(50);
    return QFileInfo::exists(path);
}

} // namespace

// Programs planted in the shared program directory, on PATH or in the
// current directory never run; they would leave a trace file.
TEST(CommonProgramStart, OnlyTheInstalledProgramsRunNeverOnesPlantedElsewhere) {
    QTemporaryDir home, onPath, current;
    HomeGuard guard(home.path());
    const QString trace = home.filePath("planted-ran");
    const QByteArray leaveTrace = "echo \"$0\" >> " + trace.toLocal8Bit();
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", onPath.path().toLocal8Bit() + ":" + oldPath);
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(current.path());
    for (const char* name : {"vesk", "belquist", "corvath"}) {
        for (const QTemporaryDir* dir : {&home, &onPath, &current})
            writeScript(dir->filePath(name), leaveTrace);
        const QString exe = QString::fromLatin1(name) + ".exe";
        EXPECT_TRUE(locateProgram(exe).isEmpty()) << name;
        EXPECT_TRUE(locateProgram(name).isEmpty()) << name;
        EXPECT_FALSE(startProgram({exe, {}, WindowMode::Hidden})) << name;
    }
    QDir::setCurrent(oldCwd);
    qputenv("PATH", oldPath);
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(trace));
}

TEST(CommonProgramStart, TheInstalledProgramIsFoundWithOrWithoutExe) {
    QTemporaryDir home;
    HomeGuard guard(home.path());
    const QString name =
        QStringLiteral("tplus-start-probe-%1").arg(QCoreApplication::applicationPid());
    InstalledScript installed(name, "true");
    InstalledScript plain(name + ".txt", "true", false);
    writeScript(home.filePath(name), "true"); // the same name planted: the installed one wins
    EXPECT_EQ(locateProgram(name + ".exe"), installed.path());
    EXPECT_EQ(locateProgram(name), installed.path());
    EXPECT_TRUE(locateProgram(name + ".txt").isEmpty()); // not executable
}

TEST(CommonProgramStart, StartsInTheProgramDirectoryWithArgumentsAndDoesNotWait) {
    QTemporaryDir home;
    HomeGuard guard(home.path());
    const QString name =
        QStringLiteral("tplus-start-wait-%1").arg(QCoreApplication::applicationPid());
    InstalledScript installed(name, "sleep 1; echo \"$1\" > out.txt");
    const QString out = home.filePath("out.txt");
    ASSERT_TRUE(startProgram({name + ".exe", {"t+"}, WindowMode::Hidden}));
    EXPECT_FALSE(QFileInfo::exists(out)); // returned before the program finished
    ASSERT_TRUE(waitForFile(out));
    QThread::msleep(100);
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
