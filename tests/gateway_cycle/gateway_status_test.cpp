#include "gateway_status.h"
#include "io_error.h"

#include "program_dir_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tplus::gateway {
namespace {

const QDateTime kNow(QDate(2026, 12, 24), QTime(8, 0, 0));

// The id of a process that has ended and been reaped.
qint64 endedProcessId() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

GatewayStatus goodStatus() {
    GatewayStatus s;
    s.started = kNow.addSecs(-3600);
    s.lastCycle = kNow.addSecs(-60);
    s.lastSuccess = s.lastCycle;
    s.checkInterval = 300000;
    s.portOpened = true;
    s.modemAnswered = true;
    s.last = {4, 3, 1, 4, 2, 1, 2, 5, 0, 1};
    s.totals = {40, 30, 10, 40, 20, 1, 12, 5, 3, 7};
    return s;
}

TEST(GatewayStatus, FileRoundTripKeepsEveryField) {
    GatewayStatus s = goodStatus();
    s.lastCycleFailed = true;
    s.lastError = QStringLiteral("Cannot open /dev/ttyUSB0: Permission denied");
    s.lastErrorTime = kNow.addSecs(-30);
    nameThisProcess(s);
    test::ProgramDir dir(false);
    const QString path = dir.file(kStatusFileName);
    writeStatusFile(path, s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString error;
    const std::optional<GatewayStatus> back = parseStatusJson(file.readAll(), &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->started, s.started);
    EXPECT_EQ(back->lastCycle, s.lastCycle);
    EXPECT_EQ(back->lastSuccess, s.lastSuccess);
    EXPECT_EQ(back->checkInterval, 300000);
    EXPECT_TRUE(back->portOpened);
    EXPECT_TRUE(back->modemAnswered);
    EXPECT_TRUE(back->lastCycleFailed);
    EXPECT_EQ(back->lastError, s.lastError);
    EXPECT_EQ(back->lastErrorTime, s.lastErrorTime);
    EXPECT_EQ(cycleSummary(back->last), cycleSummary(s.last));
    EXPECT_EQ(back->last.mailsRead, 2);
    EXPECT_EQ(back->last.mailsLeft, 1);
    EXPECT_EQ(back->last.smsWaiting, 5);
    EXPECT_EQ(back->last.alertsSent, 1);
    EXPECT_EQ(back->totals.alertsSent, 7);
    EXPECT_EQ(cycleSummary(back->totals), cycleSummary(s.totals));
    EXPECT_EQ(back->pid, s.pid);
    EXPECT_EQ(back->processStart, s.processStart);
    EXPECT_GT(back->processStart, 0);
}

TEST(GatewayStatus, SummaryLineNamesEveryCount) {
    EXPECT_EQ(cycleSummary({4, 3, 1, 4, 0, 0, 2, 0, 0}),
              "4 listed, 3 message files, 1 alarm, 4 deleted, 2 SMS sent, 0 failed");
    EXPECT_EQ(cycleSummary({1, 1, 2, 0, 0, 0, 1, 0, 3}),
              "1 listed, 1 message file, 2 alarms, 0 deleted, 1 SMS sent, 3 failed");
}

TEST(GatewayStatus, TotalsAddUpAndWaitingIsTheLatest) {
    CycleCounts total{1, 1, 0, 1, 0, 0, 1, 4, 0};
    total.add({2, 1, 1, 2, 1, 0, 3, 1, 1});
    EXPECT_EQ(cycleSummary(total),
              "3 listed, 2 message files, 1 alarm, 3 deleted, 4 SMS sent, 1 failed");
    EXPECT_EQ(total.mailsRead, 1);
    EXPECT_EQ(total.smsWaiting, 1);
}

TEST(GatewayStatus, HealthForAMonitoringSystem) {
    struct Case {
        const char* name;
        void (*change)(GatewayStatus&);
        bool unhealthy;
        const char* verdict;
    };
    const Case cases[] = {
        {"good", [](GatewayStatus&) {}, false, "Gateway: ok"},
        {"its process runs", [](GatewayStatus& s) { nameThisProcess(s); }, false, "Gateway: ok"},
        {"its process is gone", [](GatewayStatus& s) { s.pid = endedProcessId(); }, true,
         "Gateway: not running: process "},
        {"its process id now names another process",
         [](GatewayStatus& s) {
             nameThisProcess(s);
             s.processStart += 1;
         },
         true, "Gateway: not running: process "},
        {"failed", [](GatewayStatus& s) { s.lastCycleFailed = true; }, true,
         "Gateway: last cycle failed"},
        {"no cycle yet", [](GatewayStatus& s) { s.lastCycle = QDateTime(); }, true,
         "Gateway: no cycle yet"},
        {"three intervals old is still fresh",
         [](GatewayStatus& s) { s.lastCycle = kNow.addSecs(-900); }, false, "Gateway: ok"},
        {"older than three intervals", [](GatewayStatus& s) { s.lastCycle = kNow.addSecs(-901); },
         true, "Gateway: stale"},
        {"no periodic check never goes stale",
         [](GatewayStatus& s) {
             s.checkInterval = 0;
             s.lastCycle = kNow.addDays(-30);
         },
         false, "Gateway: ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatewayStatus s = goodStatus();
        c.change(s);
        EXPECT_EQ(statusIsUnhealthy(s, kNow), c.unhealthy);
        EXPECT_TRUE(statusReport(s, kNow).startsWith(QLatin1String(c.verdict)))
            << statusReport(s, kNow).toStdString();
    }
}

TEST(GatewayStatus, TheFileIsNeverWrittenThroughALink) {
    test::ProgramDir dir(false);
    QTemporaryDir outside;
    const QString kept = outside.filePath("secret");
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("KEEP");
    }
    const QString path = dir.file(kStatusFileName);
    ASSERT_TRUE(QFile::link(kept, path));
    EXPECT_THROW(writeStatusFile(path, goodStatus()), IoError);
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "KEEP");
}

TEST(GatewayStatus, CommandReportsTheFileOrWhyItCannot) {
    test::ProgramDir dir(false);
    const QString path = dir.file(kStatusFileName);
    QString text;
    EXPECT_EQ(statusCommand(path, kNow, &text), 1);
    EXPECT_TRUE(text.contains(path)) << text.toStdString();

    GatewayStatus s = goodStatus();
    s.lastError = QStringLiteral("Fallo en conexión servidor");
    s.lastErrorTime = kNow.addSecs(-7200);
    writeStatusFile(path, s);
    EXPECT_EQ(statusCommand(path, kNow, &text), 0);
    EXPECT_TRUE(text.contains("Last cycle moved:   4 listed, 3 message files, 1 alarm, 4 "
                              "deleted, 2 SMS sent, 0 failed"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Mail:               2 read, 1 left on the server"));
    EXPECT_TRUE(text.contains("Outbox:             5 waiting"));
    EXPECT_TRUE(text.contains("Leak alerts:        1 SMS sent in the last cycle, 7 since start"))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains("Last error:         Fallo en conexión servidor (2026-12-24 06:00:00)"));

    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"lastCycle\": ");
    broken.close();
    EXPECT_EQ(statusCommand(path, kNow, &text), 1);
    EXPECT_TRUE(text.contains("unreadable status")) << text.toStdString();
}

TEST(GatewayStatus, TooltipShowsTheLastCycleAndError) {
    GatewayStatus s = goodStatus();
    EXPECT_EQ(statusTooltip(s),
              "Last check 07:59:00: 4 listed, 3 message files, 1 alarm, 4 deleted, 2 SMS sent, "
              "0 failed");
    s.lastError = QStringLiteral("Modem did not answer");
    EXPECT_TRUE(statusTooltip(s).endsWith("\nLast error: Modem did not answer"));
}

} // namespace
} // namespace tplus::gateway
