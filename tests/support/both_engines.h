#pragma once

#include "connection.h"
#include "engine.h"
#include "program_dir_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace tplus::test {

// A program directory whose "t+" and "t+it" are empty logger databases on
// the engine of the parameter, and a connection to "t+".
class BothEngines : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override { c = dir->open(); }
    void TearDown() override { c.reset(); }

    Engine engine() const { return GetParam(); }
    bool onPostgres() const { return GetParam() == Engine::Postgresql; }

    std::unique_ptr<ProgramDir> dir = std::make_unique<ProgramDir>(GetParam());
    std::unique_ptr<db::Connection> c;
};

} // namespace tplus::test
