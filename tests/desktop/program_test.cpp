#include "file_filter.h"
#include "program_dir_fixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace tplus::desktop;

namespace {

QProcessEnvironment programEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TPLUS_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

} // namespace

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
