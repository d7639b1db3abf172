#include "error.h"
#include "error_hub.h"
#include "expected_problems.h"
#include "problem_sink.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace tplus;

namespace {

TEST(CommonProblemSink, AReportNoTestAskedForFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(reportProblem(QStringLiteral("disk on fire")),
                            "Unexpected report: disk on fire");
    // An operator error with no window to show it is written down the same way.
    EXPECT_NONFATAL_FAILURE(reportError(QStringLiteral("File not found")),
                            "Unexpected report: File not found");
}

TEST(CommonProblemSink, ExpectedProblemsRecordOnlyTheirPatternAndGiveTheSinkBack) {
    {
        test::ExpectedProblems all;
        {
            test::ExpectedProblems refusals(QRegularExpression("^Statement refused"));
            reportProblem(QStringLiteral("Statement refused by t+: X -- locked"));
            reportProblem(QStringLiteral("something else"));
            EXPECT_EQ(refusals.texts(), QStringList{"Statement refused by t+: X -- locked"});
        }
        reportProblem(QStringLiteral("after the inner scope"));
        EXPECT_EQ(all.texts(), QStringList({"something else", "after the inner scope"}));
    }
    EXPECT_NONFATAL_FAILURE(reportProblem(QStringLiteral("back to failing")), "back to failing");
}

TEST(CommonProblemSink, ControlCharactersAreEscapedForTheLogAndTheErrorText) {
    struct Case {
        QString text;
        QString escaped;
    } cases[] = {
        {QStringLiteral("plain text"), QStringLiteral("plain text")},
        {QStringLiteral("serial \"12") + QChar(0) + QStringLiteral("2\" refused"),
         QStringLiteral("serial \"12\\x002\" refused")},
        {QStringLiteral("a\tb\r\nc\x1b"), QStringLiteral("a\tb\\x0d\\x0ac\\x1b")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withControlCharactersEscaped(c.text), c.escaped);
        // The error keeps its text as made and what() is not cut at the NUL.
        const Error error(c.text);
        EXPECT_EQ(error.text(), c.text);
        EXPECT_EQ(QString::fromUtf8(error.what()), c.escaped);
    }
}

} // namespace
