// Two operators of one group on one program directory, as real users: what
// the first one's desktop manager makes there (the markers file of the map,
// the pages, the chart pages) the second one's replaces, and everything made
// is writable by the group and of the directory's group.
#include "other_user.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace tplus::test;

constexpr unsigned kGroup = 64100; // the operators' group
constexpr unsigned kFirst = 64101;
constexpr unsigned kSecond = 64102;

struct Layout {
    const char* name;
    unsigned owner; // of the program directory
    mode_t mode;    // of the program directory
};

class SharedDirectory : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override {
        if (!canRunAsOtherUsers())
            GTEST_SKIP() << "needs root to run as other users";
        ::chmod(QFile::encodeName(m_root.path()).constData(), 0755);
        m_dir = m_root.filePath("tplus");
        ASSERT_TRUE(QDir().mkpath(m_dir));
        for (unsigned user : {kFirst, kSecond}) {
            const QString home = m_root.filePath(QString::number(user));
            ASSERT_TRUE(QDir().mkpath(home));
            ASSERT_EQ(::chown(QFile::encodeName(home).constData(), user, kGroup), 0);
        }
        ASSERT_EQ(::chown(QFile::encodeName(m_dir).constData(), GetParam().owner, kGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir).constData(), GetParam().mode), 0);
        // The databases, made as the first operator would.
        QProcess create;
        create.setProcessEnvironment(environment(kFirst));
        create.start("/usr/bin/setpriv",
                     asUser(kFirst, kGroup, QStringLiteral(TPLUS_BIN_DIR "/tplus-db"), {"create"}));
        ASSERT_TRUE(create.waitForFinished(30000));
        ASSERT_EQ(create.exitCode(), 0) << create.readAllStandardError().toStdString();
    }

    QProcessEnvironment environment(unsigned user) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TPLUS_HOME", m_dir);
        env.insert("HOME", m_root.filePath(QString::number(user)));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        env.remove("XDG_RUNTIME_DIR");
        return env;
    }

    // "tarvolin x open" as this user until it has written the markers file
    // of the map; what it said on standard error.
    QString openTheMap(unsigned user) {
        const QString markers = QDir(m_dir).filePath("example.xml");
        QProcess desktop;
        desktop.setProcessEnvironment(environment(user));
        desktop.start(
            "/usr/bin/setpriv",
            asUser(user, kGroup, QStringLiteral(TPLUS_BIN_DIR "/tarvolin"), {"x", "open"}));
        EXPECT_TRUE(desktop.waitForStarted(10000));
        bool written = false;
        for (int waited = 0; !written && waited < 60000 && desktop.state() == QProcess::Running;
             waited += 200) {
            desktop.waitForFinished(200);
            struct stat info {};
            written =
                ::stat(QFile::encodeName(markers).constData(), &info) == 0 && info.st_uid == user;
        }
        desktop.terminate();
        if (!desktop.waitForFinished(20000)) {
            desktop.kill();
            desktop.waitForFinished();
        }
        const QString errors = QString::fromLocal8Bit(desktop.readAllStandardError());
        EXPECT_TRUE(written) << "no markers file of user " << user << ": " << errors.toStdString();
        return errors;
    }

    QTemporaryDir m_root;
    QString m_dir;
};

TEST_P(SharedDirectory, TheSecondOperatorReplacesWhatTheFirstMade) {
    const QString first = openTheMap(kFirst);
    EXPECT_FALSE(first.contains("Cannot create")) << first.toStdString();
    const QString second = openTheMap(kSecond);
    EXPECT_FALSE(second.contains("Cannot create")) << second.toStdString();
    EXPECT_FALSE(second.contains("not writable")) << second.toStdString();

    QStringList notShared;
    QDirIterator it(m_dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
        if (S_ISLNK(info.st_mode))
            continue;
        if (info.st_gid != kGroup || !(info.st_mode & S_IWGRP) || !(info.st_mode & S_IRGRP))
            notShared << QStringLiteral("%1 (group %2, mode %3)")
                             .arg(path)
                             .arg(info.st_gid)
                             .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    EXPECT_TRUE(notShared.isEmpty()) << "not shared with the group:\n"
                                     << notShared.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Folder, SharedDirectory,
                         ::testing::Values(Layout{"SetUpByTheAdministrator", 0, 02775},
                                           Layout{"OwnedByTheFirstOperatorWithoutTheGroupBit",
                                                  kFirst, 0775}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
