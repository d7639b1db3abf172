#include "both_engines.h"

#include "provisioning.h"

namespace tplus::test {

std::unique_ptr<PostgresServer> BothEngines::s_postgres;

void BothEngines::SetUpTestSuite() {
    if (PostgresServer::installed() && !s_postgres)
        s_postgres = std::make_unique<PostgresServer>();
}

void BothEngines::TearDownTestSuite() {
    s_postgres.reset();
}

void BothEngines::SetUp() {
    const bool postgres = std::string(GetParam()) == "postgresql";
    if (postgres && !s_postgres)
        GTEST_SKIP() << "PostgreSQL server is not installed (scripts/install-deps installs it)";
    dir = std::make_unique<ProgramDir>(!postgres);
    if (postgres) {
        ASSERT_TRUE(s_postgres->error().isEmpty()) << s_postgres->error().toStdString();
        dir->writeLines("databases.ini", {s_postgres->aliasLine("t+")});
        const db::ProvisionResult made = db::provision("t+");
        ASSERT_NE(made.outcome, db::ProvisionOutcome::Failed) << made.message.toStdString();
    }
    c = dir->open();
    // The server's database outlives a test: start from empty tables.
    for (const char* table : {"Recepcion_Tplus", "Tarvolin", "Repetidor", "processed_files"})
        ASSERT_TRUE(c->exec(QStringLiteral("DELETE FROM ") + table));
}

std::string engineName(const ::testing::TestParamInfo<const char*>& info) {
    return info.param;
}

} // namespace tplus::test
