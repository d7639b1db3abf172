#pragma once

#include <ostream>

namespace tplus::test {

// Google Test shows a parameter it cannot print as a byte dump that changes
// from run to run; a table case prints as its name instead. A test file
// brings this in with `using tplus::test::PrintTo;` in the namespace of its
// case types, so that argument-dependent lookup finds it.
template <class Case>
requires requires(const Case& c, std::ostream& os) {
    os << c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

} // namespace tplus::test
