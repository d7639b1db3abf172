#include "program_dir_fixture.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The program itself: started with a modem.ini that names no modem, it runs
// until it is told to end, and a termination signal ends it like "Salir".
class GatewayProgram : public ::testing::TestWithParam<int> {};

TEST_P(GatewayProgram, EndsCleanlyOnTerminationSignal) {
    tplus::test::ProgramDir dir(false);
    dir.writeLines("modem.ini", {"p",      "COM0", "b",  "3", "d",  "2", "p", "0", "s", "1", "i",
                                 "600000", "b",    "no", "a", "no", "h", "",  "u", "",  "c", ""});
    QProcess pellinor;
    pellinor.setProcessChannelMode(QProcess::MergedChannels);
    pellinor.start(QStringLiteral(TPLUS_BIN_DIR "/pellinor"), {});
    ASSERT_TRUE(pellinor.waitForStarted(5000)) << pellinor.errorString().toStdString();
    // Still running after its start-up (and the hiding into the tray).
    EXPECT_FALSE(pellinor.waitForFinished(1500)) << pellinor.readAll().toStdString();
    ::kill(static_cast<pid_t>(pellinor.processId()), GetParam());
    ASSERT_TRUE(pellinor.waitForFinished(5000));
    EXPECT_EQ(pellinor.exitStatus(), QProcess::NormalExit) << pellinor.readAll().toStdString();
    EXPECT_EQ(pellinor.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(GatewaySignals, GatewayProgram, ::testing::Values(SIGTERM, SIGINT));

} // namespace
