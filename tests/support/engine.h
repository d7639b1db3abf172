#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tplus::test {

// The engine a case runs on. Suites that touch a database take it as their
// parameter, so CTest shows each case once per engine.
enum class Engine { Sqlite, Postgresql };

inline constexpr Engine kBothEngines[] = {Engine::Sqlite, Engine::Postgresql};

inline const char* engineText(Engine engine) {
    return engine == Engine::Sqlite ? "sqlite" : "postgresql";
}

inline std::string engineParamName(const ::testing::TestParamInfo<Engine>& info) {
    return engineText(info.param);
}

inline void PrintTo(Engine engine, std::ostream* out) {
    *out << engineText(engine);
}

// A fixture whose cases run once per engine (TEST_P and
// TPLUS_ON_BOTH_ENGINES): the fixture's engine() becomes the parameter.
template <class Fixture>
class OnBothEngines : public Fixture, public ::testing::WithParamInterface<Engine> {
protected:
    Engine engine() const override { return this->GetParam(); }
};

} // namespace tplus::test

// Runs every TEST_P of the suite on SQLite and on PostgreSQL.
#define TPLUS_ON_BOTH_ENGINES(suite)                                                               \
    INSTANTIATE_TEST_SUITE_P(, suite, ::testing::ValuesIn(::tplus::test::kBothEngines),            \
                             ::tplus::test::engineParamName)
