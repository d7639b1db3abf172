#include "error.h"
#include "error_hub.h"
#include "expected_problems.h"
#include "problem_sink.h"

#include <QLoggingCategory>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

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

// What the system log gets without a handler: one warning line per problem,
// in the category of the area that reports it.
class CommonProblemLog : public ::testing::Test {
protected:
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };
    void SetUp() override {
        m_handler = setProblemHandler({});
        m_messages().clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                m_messages().push_back({type, QString::fromLatin1(context.category), text});
            });
    }
    void TearDown() override {
        qInstallMessageHandler(m_previous);
        setProblemHandler(std::move(m_handler));
    }
    static std::vector<Message>& m_messages() {
        static std::vector<Message> value;
        return value;
    }
    ProblemHandler m_handler;
    QtMessageHandler m_previous = nullptr;
};

Q_LOGGING_CATEGORY(lcTestCycle, "gateway.cycle", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTestProgram, "gateway", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTestPass, "analyzer.pass", QtInfoMsg)

TEST_F(CommonProblemLog, EachProblemIsOneWarningOfItsArea) {
    setProgramArea(lcTestProgram());
    reportProblem(lcTestCycle(), QStringLiteral("Cannot open /dev/ttyUSB0:\nbusy"));
    reportProblem(QStringLiteral("no area named"));
    {
        const ProblemArea pass(lcTestPass());
        reportProblem(QStringLiteral("inside the pass"));
        // An error with no window to show it goes the same way, in its area.
        reportError(lcTestCycle(), QStringLiteral("the cycle's error"));
        reportProblem(QStringLiteral("the pass again"));
    }
    reportError(QStringLiteral("after the pass"));
    struct Expected {
        const char* category;
        const char* text;
    } expected[] = {
        {"gateway.cycle", "Cannot open /dev/ttyUSB0:\\x0abusy"},
        {"gateway", "no area named"},
        {"analyzer.pass", "inside the pass"},
        {"gateway.cycle", "the cycle's error"},
        {"analyzer.pass", "the pass again"},
        {"gateway", "after the pass"},
    };
    ASSERT_EQ(m_messages().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_messages()[i].type, QtWarningMsg);
        EXPECT_EQ(m_messages()[i].category, expected[i].category);
        EXPECT_EQ(m_messages()[i].text, expected[i].text);
    }
}

} // namespace
