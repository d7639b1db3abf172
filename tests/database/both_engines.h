#pragma once

#include "connection.h"
#include "postgres_server.h"
#include "program_dir_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tplus::test {

// Tests run once on SQLite and once on PostgreSQL (a private server shared
// by the suite): SetUp gives a program directory whose "t+" is an empty
// logger database on the engine of the parameter.
class BothEngines : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    std::unique_ptr<ProgramDir> dir;
    std::unique_ptr<db::Connection> c;

private:
    static std::unique_ptr<PostgresServer> s_postgres;
};

inline const char* const kEngines[] = {"sqlite", "postgresql"};
std::string engineName(const ::testing::TestParamInfo<const char*>& info);

} // namespace tplus::test
