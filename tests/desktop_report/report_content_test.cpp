#include "day_count.h"
#include "logger_filters.h"
#include "report_content.h"
#include "report_fixture.h"
#include "report_pages.h"
#include "report_queries.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

const QDate kLatest(2009, 11, 25);

struct RuleCase {
    LoggerRow logger;
    bool read;
    bool missed;
    bool leak;
    const char* status;
};

// The latest patrol day is that of the patrol loggers; a repeater logger's
// later day does not count.
const RuleCase kRuleCases[] = {
    {{1, "P1", 0, 0, kLatest}, true, false, false, "Not Leak"},
    {{2, "P2", 0, 1, kLatest}, true, false, true, "Leak"},
    {{3, "P3", 0, 0, kLatest.addDays(-5)}, false, true, false, "Missed"},
    {{4, "P4", 0, 3, kLatest}, true, false, true, "Leak"},
    {{5, "P5", 0, 3, kLatest.addDays(-5)}, false, true, false, "Missed"},
    {{6, "P6", 0, std::nullopt, std::nullopt}, false, false, false, "Not read"},
    {{7, "R1", 77, 1, kLatest.addDays(3)}, false, false, true, "Leak"},
    {{8, "R2", 77, 2, kLatest.addDays(3)}, false, true, false, "Missed"},
    {{9, "R3", 77, 0, kLatest.addDays(3)}, false, false, false, "Not Leak"},
    {{10, "P7", 0, 1, kLatest.addDays(-2)}, false, true, true, "Leak, missed"},
    {{11, "P8", 0, 2, kLatest}, true, false, false, "Not Leak"},
    {{12, "P9", 0, 9, kLatest}, true, false, false, "Unknown"},
};

ReportLogger reportLogger(const LoggerRow& row) {
    ReportLogger logger;
    logger.reference = row.reference;
    logger.serial = QString::number(row.serial);
    if (row.fecha)
        logger.day = tplus::toDayNumber(*row.fecha);
    logger.estado = row.estado ? QString::number(*row.estado) : QString();
    logger.repeater = row.repeater;
    return logger;
}

ReportProject projectWith(const std::vector<ReportColumn>& columns) {
    ReportProject project;
    project.title = QStringLiteral("T");
    project.database = QStringLiteral("t+");
    project.columns = columns;
    return project;
}

} // namespace

TEST(ReportRules, ReadMissedAndLeakFollowTheListsRules) {
    PatrolReportData data;
    for (const RuleCase& c : kRuleCases)
        data.loggers.push_back(reportLogger(c.logger));
    const std::optional<int> latest = latestPatrolDay(data);
    ASSERT_EQ(latest, tplus::toDayNumber(kLatest));
    for (size_t i = 0; i < std::size(kRuleCases); ++i) {
        const RuleCase& c = kRuleCases[i];
        const ReportLogger& logger = data.loggers[i];
        const std::string name = c.logger.reference.toStdString();
        EXPECT_EQ(isReadOnLatestPatrol(logger, latest), c.read) << name;
        EXPECT_EQ(isMissed(logger, latest), c.missed) << name;
        EXPECT_EQ(isLeak(logger, latest), c.leak) << name;
        EXPECT_EQ(statusWord(logger, latest), QString::fromLatin1(c.status)) << name;
    }
    const PatrolSummary summary = summarize(data);
    EXPECT_EQ(summary.loggers, 12);
    EXPECT_EQ(summary.read, 5);
    EXPECT_EQ(summary.missed, 4);
    EXPECT_EQ(summary.leak, 4);
}

TEST(ReportRules, WithoutPatrolLoggersOnlyRepeaterMarksCount) {
    PatrolReportData data;
    data.loggers.push_back(reportLogger({8, "R2", 77, 2, kLatest}));
    data.loggers.push_back(reportLogger({9, "R3", 77, 1, kLatest}));
    const ReportContent content = buildReportContent(
        projectWith({{ReportField::Reference, "Reference", 10}}), data, {}, printedAt());
    EXPECT_EQ(content.tokens.value("latestpatrol"), QStringLiteral("none"));
    EXPECT_EQ(content.tokens.value("missed"), QStringLiteral("1"));
    EXPECT_EQ(content.tokens.value("leak"), QStringLiteral("1"));
    EXPECT_EQ(content.tokens.value("read"), QStringLiteral("0"));
}

class ReportRulesOnDatabase : public OnBothEngines<ReportFixture> {};
TPLUS_ON_BOTH_ENGINES(ReportRulesOnDatabase);

// The report marks the loggers the "Leak" and "Missed" lists show.
TEST_P(ReportRulesOnDatabase, MarksAgreeWithTheLeakAndMissedLists) {
    for (const RuleCase& c : kRuleCases)
        addLogger(fixedDb(), c.logger);
    const PatrolReportData data = loadPatrolReportData(fixedDb());
    ASSERT_EQ(data.loggers.size(), std::size(kRuleCases));
    const std::optional<int> latest = latestPatrolDay(data);
    QSet<QString> leak, missed;
    for (const ReportLogger& logger : data.loggers) {
        if (isLeak(logger, latest))
            leak.insert(logger.reference);
        if (isMissed(logger, latest))
            missed.insert(logger.reference);
    }
    const QStringList leakList = leakReferences(fixedDb());
    const QStringList missedList = missedReferences(fixedDb());
    EXPECT_EQ(leak, QSet<QString>(leakList.begin(), leakList.end()));
    EXPECT_EQ(missed, QSet<QString>(missedList.begin(), missedList.end()));
}

// Every row's status word agrees with the counts above the rows: a missed or
// never-read logger is never called a leak.
TEST_P(ReportRulesOnDatabase, StatusWordsAgreeWithTheShippedReportsCounts) {
    for (const RuleCase& c : kRuleCases)
        addLogger(fixedDb(), c.logger);
    const ReportContent content = this->content(OperatingMode::Fixed);
    qsizetype status = -1;
    for (size_t i = 0; i < content.columns.size(); ++i)
        if (content.columns[i].field == ReportField::Status)
            status = static_cast<qsizetype>(i);
    ASSERT_GE(status, 0);
    int leakRows = 0;
    int missedRows = 0;
    QMap<QString, QString> words;
    for (const ReportRow& row : content.rows) {
        const QString word = row.cells.at(status);
        leakRows += word.startsWith("Leak") ? 1 : 0;
        missedRows += word.contains("issed") ? 1 : 0;
        EXPECT_EQ(word.contains("issed"), row.missed) << row.cells.join('|').toStdString();
        words.insert(row.cells.at(0), word);
    }
    EXPECT_EQ(QString::number(leakRows), content.tokens.value("leak"));
    EXPECT_EQ(QString::number(missedRows), content.tokens.value("missed"));
    for (const RuleCase& c : kRuleCases)
        EXPECT_EQ(words.value(c.logger.reference), QString::fromLatin1(c.status))
            << c.logger.reference.toStdString();
}

TEST_P(ReportRulesOnDatabase, RowsCarryTheStoredValuesSortedByReference) {
    addLogger(fixedDb(), {12, "b2", 0, 0, kLatest, 45, 12});
    addLogger(fixedDb(), {11, "Zeta", 0, 1, kLatest.addDays(-1), 80, 30});
    addLogger(fixedDb(), {10, "a0", 0, std::nullopt, std::nullopt, 3, 4});
    addLogger(fixedDb(), {13, "A1", 77, 2, kLatest, 7, 8});
    const ReportProject project = projectWith({{ReportField::Reference, "Reference", 10},
                                               {ReportField::Serial, "Serial", 6},
                                               {ReportField::Date, "Date", 10},
                                               {ReportField::Level, "Level", 5},
                                               {ReportField::Spread, "Spread", 6},
                                               {ReportField::Status, "Status", 8},
                                               {ReportField::Missed, "Missed", 6}});
    const ReportContent content =
        buildReportContent(project, loadPatrolReportData(fixedDb()), {}, printedAt());
    ASSERT_EQ(content.rows.size(), 4u);
    const QStringList expected[] = {
        {"a0", "10", "", "3", "4", "Not read", ""},
        {"A1", "13", "25/11/2009", "7", "8", "Missed", "*"},
        {"b2", "12", "25/11/2009", "45", "12", "Not Leak", ""},
        {"Zeta", "11", "24/11/2009", "80", "30", "Leak, missed", "*"},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(content.rows[i].cells, expected[i]) << i;
        EXPECT_EQ(content.rows[i].missed, !expected[i].at(6).isEmpty()) << i;
    }
}

TEST(ReportTokens, TemplatesTakeTheirValuesAndThePageNumbers) {
    ReportContent content;
    content.tokens = {{"title", "Last Patrol"}, {"loggers", "3"}};
    const std::pair<const char*, const char*> cases[] = {
        {"Page %p of %m", "Page 2 of 7"},
        {"%title: %loggers loggers", "Last Patrol: 3 loggers"},
        {"100%% read, %%p", "100% read, %p"},
        {"no tokens", "no tokens"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(content.expand(text, 2, 7), QString::fromUtf8(expected)) << text;
}

TEST(ReportPages, RowsRunOverPagesOfTheirCapacity) {
    const struct {
        int rows, first, later;
        std::vector<std::pair<int, int>> pages;
    } cases[] = {
        {0, 10, 20, {{0, 0}}},
        {5, 10, 20, {{0, 5}}},
        {10, 10, 20, {{0, 10}}},
        {11, 10, 20, {{0, 10}, {10, 11}}},
        {200, 30, 50, {{0, 30}, {30, 80}, {80, 130}, {130, 180}, {180, 200}}},
        // A first page full already: the rows start on the second.
        {3, 0, 20, {{0, 0}, {0, 3}}},
        {3, -4, 2, {{0, 0}, {0, 2}, {2, 3}}},
    };
    for (const auto& c : cases) {
        const std::vector<RowRange> pages = paginateRows(c.rows, c.first, c.later);
        std::vector<std::pair<int, int>> got;
        for (const RowRange& r : pages)
            got.emplace_back(r.begin, r.end);
        EXPECT_EQ(got, c.pages) << c.rows << " rows, " << c.first << "/" << c.later;
    }
}
