// The desktop manager on a PostgreSQL server that goes away and comes back:
// each command in between tells why it failed, and the same session works
// again once the server is back, without a restart of the program.
#include "desktop_fixture.h"
#include "postgres_server.h"

#include "ansi_text_file.h"
#include "expected_problems.h"
#include "mock_clock.h"
#include "pause.h"
#include "program_start.h"

using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

// No program is started and no pause waited for; both come back however
// the case ends.
class DesktopServerRestart : public ::testing::Test {
protected:
    void SetUp() override {
        tplus::setProgramStarter([](const tplus::ProgramStartRequest&) { return true; });
        tplus::setPauseFunction([](int) {});
    }
    void TearDown() override {
        tplus::setProgramStarter({});
        tplus::setPauseFunction({});
    }
};

} // namespace

TEST_F(DesktopServerRestart, CommandsFailClearlyWhileTheServerIsAwayAndWorkOnceItIsBack) {
    tplus::test::PostgresServer server;
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    tplus::test::ProgramDir dir(server);
    tplus::test::MockClock clock{QDateTime(QDate(2009, 12, 1), QTime(10, 0))};
    const QString patrolFile = dir.file("patrol.csv");
    tplus::writeAnsiLines(patrolFile, {QStringLiteral(R"("Riduzuzaror Brenholt V5.2.0")"),
                                       QStringLiteral(R"(04080073,"AA ____ ____","NEW-1",)"
                                                      R"("41,386/2,175","","","25/11/2009",)"
                                                      R"("L",45,12,"")")});
    {
        DatabaseSession session;
        ScriptedDialogs dialogs;
        addLogger(session.fixed(), {1, "A", 0, 1, QDate(2009, 11, 25)});
        MainController controller(session, dialogs, StartParameters::fromArguments({}));
        controller.startUp();
        ASSERT_EQ(controller.serialList().items(), QStringList{"A"});

        ASSERT_TRUE(server.stop().isEmpty());
        using Command = std::function<void()>;
        const std::pair<const char*, Command> commands[] = {
            {"All Tarvolin", [&] { controller.chooseAllTarvolin(); }},
            {"Leak", [&] { controller.chooseLeak(); }},
            {"Search", [&] { controller.search(); }},
            {"Import from file",
             [&] {
                 dialogs.confirmAnswers = {true};
                 dialogs.fileAnswers = {patrolFile};
                 controller.importFromFile();
             }},
        };
        for (const auto& [name, command] : commands) {
            SCOPED_TRACE(name);
            tplus::test::ExpectedProblems quiet;
            try {
                command();
                ADD_FAILURE() << "went through without a server";
            } catch (const tplus::db::DatabaseError& error) {
                EXPECT_TRUE(error.unavailable()) << error.what();
                // Says which database, never a password.
                EXPECT_TRUE(
                    QString::fromUtf8(error.what()).contains(QString::number(server.port())))
                    << error.what();
            }
        }

        ASSERT_TRUE(server.start().isEmpty());
        controller.chooseAllTarvolin();
        EXPECT_EQ(controller.serialList().items(), QStringList{"A"});
        dialogs.confirmAnswers = {true};
        dialogs.fileAnswers = {patrolFile};
        controller.importFromFile();
        EXPECT_EQ(controller.serialList().items(), QStringList({"A", "NEW-1"}));
        // The import refused while the server was away left nothing half done.
        EXPECT_EQ(countRows(session.fixed(), "Recepcion_Tplus"), 1);
    }
}
