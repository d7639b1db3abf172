#include "display_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The options the Qt application object takes are left out before the
// program's own arguments are checked; its own and unknown ones stay.
TEST(ArgumentsWithoutQtOptions, LeaveOutOnlyQtsOwn) {
    struct Case {
        std::vector<const char*> argv;
        QStringList kept;
    } cases[] = {
        {{"pellinor"}, {"pellinor"}},
        {{"pellinor", "-platform", "offscreen"}, {"pellinor"}},
        {{"pellinor", "--platform=offscreen", "--status"}, {"pellinor", "--status"}},
        {{"tarvolin", "-style", "fusion", "i", "open"}, {"tarvolin", "i", "open"}},
        {{"tarvolin", "-reverse", "--bogus"}, {"tarvolin", "--bogus"}},
        {{"vesk", "-platforms", "x"}, {"vesk", "-platforms", "x"}},
        {{"vesk", "-x"}, {"vesk", "-x"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.kept.join(' ').toStdString());
        EXPECT_EQ(tplus::argumentsWithoutQtOptions(static_cast<int>(c.argv.size()),
                                                   const_cast<char**>(c.argv.data())),
                  c.kept);
    }
}

} // namespace
