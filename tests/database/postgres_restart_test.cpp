// A connection outlives its server's restart: while the server is away a
// select says so (and is kept for later, not refused for its data); once it
// is back the same connection answers again, as the desktop manager needs.
#include "connection.h"
#include "expected_problems.h"
#include "logger_lists.h"
#include "postgres_server.h"
#include "program_dir_fixture.h"
#include "transaction.h"

#include <gtest/gtest.h>

using namespace tplus;

TEST(DatabasePostgresRestart, TheSameConnectionWorksAgainOnceTheServerIsBack) {
    test::PostgresServer server;
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    test::ProgramDir dir(server);
    auto c = db::Connection::open(QStringLiteral("t+"));
    ASSERT_TRUE(
        c->exec("INSERT INTO Tarvolin (nserie, referencia_gis, estado) VALUES (1, 'A', 1)"));
    ASSERT_EQ(db::allLoggerReferences(*c), QStringList{"A"});

    using Step = std::function<void(db::Connection&)>;
    const std::pair<const char*, Step> steps[] = {
        {"a list fill", [](db::Connection& c) { db::allLoggerReferences(c); }},
        {"a transaction", [](db::Connection& c) { db::Transaction t(c); }},
        {"a table check", [](db::Connection& c) { c.hasTable("Tarvolin"); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(server.stop().isEmpty());
        {
            test::ExpectedProblems quiet;
            try {
                step(*c);
                ADD_FAILURE() << "went through without a server";
            } catch (const db::DatabaseError& error) {
                EXPECT_TRUE(error.unavailable()) << error.what();
            }
        }
        ASSERT_TRUE(server.start().isEmpty());
        EXPECT_EQ(db::leakLoggerReferences(*c, std::nullopt), QStringList{"A"});
        EXPECT_TRUE(c->exec("UPDATE Tarvolin SET nivel = 2 WHERE nserie = 1"));
    }
}
