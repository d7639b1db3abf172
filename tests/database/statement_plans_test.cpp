// Every statement of the store, as the engine would run it: none reads the
// whole of a table that grows (the readings, the processed files, the
// loggers where the statement is not a whole-list fill), on either engine.
#include "almacen_serials.h"
#include "both_engines.h"
#include "export_store.h"
#include "logger_edit_store.h"
#include "logger_lists.h"
#include "logger_tables.h"
#include "map_loggers.h"
#include "patrol_store.h"
#include "processed_files.h"
#include "query_plans.h"
#include "reading_store.h"
#include "repeater_table.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace tplus;

namespace {

constexpr int k5March = 39512;

// Runs every operation of the store once, on a few rows.
void runEveryStatement(db::Connection& c) {
    db::ReportReading reading;
    reading.serial = 4660;
    reading.phoneNumber = "0034";
    reading.values = {1, 2, 3, k5March};
    reading.storageDay = k5March;
    db::storeReportReading(c, reading); // a new logger
    db::storeReportReading(c, reading); // a known one
    db::FileLoggers(c, {4660, 5555});   // a report's loggers
    db::RepeaterSettings repeater;
    repeater.serial = "77";
    db::storeRepeaterSettings(c, repeater, "0034"); // inserted
    db::storeRepeaterSettings(c, repeater, "0034"); // updated
    {
        db::PatrolLineStore line(c);
        const auto stored = line.findLogger(4660);
        line.followFirstReading(4660, stored, {0, 1, 1, k5March + 1});
        line.insertLogger(5555, "P-1", {"2.1", "41.3"});
        line.insertLogger(5556, "P-2", {"2.1", "41.3"}, 0, 1, 1, "6/3/8");
        line.insertReading(5556, "P-2", k5March, 0, 1, 1, "6/3/8");
        line.commit();
    }
    const std::optional<int> latest = db::latestPatrolDay(c);
    db::allLoggerReferences(c);
    db::leakLoggerReferences(c, latest);
    db::missedLoggerReferences(c, latest);
    db::readingReferences(c, {k5March, std::nullopt}, false);
    db::readingReferences(c, {k5March, k5March + 9}, true);
    db::loggerHistory(c, "P-2");
    db::readingsOldestFirst(c, "p-2");
    db::loggerSummaries(c);
    db::mapLoggers(c, {"P-2", "p-1"});
    db::insertAlmacenSerial(c, "1234567");
    db::almacenSerials(c);
    db::deleteAlmacenSerial(c, "1234567");
    for (const db::ExportLogger& logger : db::exportLoggers(c)) {
        const auto readings = db::newReadings(c, logger.reference, logger.day);
        if (!readings.empty())
            db::moveLoggerPast(c, logger.reference, readings.back(), logger.day);
    }
    const db::ProcessedFile file = db::processedFileOf("1.vesk", "text");
    db::isProcessed(c, file);
    db::recordProcessed(c, file, k5March);
    db::LoggerEditStore editor(c);
    editor.references();
    const auto loaded = editor.load("p-2");
    editor.modify(loaded->second, {5557, "P-3", "0", "0", ""}, "P-2");
    editor.insert({5558, "P-4", "0", "0", ""});
    editor.remove(editor.load("P-3")->second, "P-3");
    db::emptyLoggerTables(c);
}

bool isControl(const QString& sql) {
    static const QRegularExpression control(
        QStringLiteral("^(BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return control.match(sql.trimmed()).hasMatch();
}

bool isWholeList(const QString& sql) {
    return !sql.contains(QRegularExpression(QStringLiteral("\\bwhere\\b"),
                                            QRegularExpression::CaseInsensitiveOption));
}

class StatementPlans : public test::BothEngines {};

} // namespace

TEST_P(StatementPlans, NoStatementOfTheStoreScansAGrowingTable) {
    std::vector<test::RanStatement> ran;
    {
        test::StatementRecorder recorder(*c);
        runEveryStatement(*c);
        ran = recorder.statements();
    }
    int checked = 0;
    for (const test::RanStatement& statement : ran) {
        // Emptying and the whole-list fills read every row by nature.
        if (isControl(statement.sql) || isWholeList(statement.sql))
            continue;
        ++checked;
        SCOPED_TRACE(statement.sql.toStdString());
        const QStringList plan = test::queryPlan(*c, statement);
        const std::string shown = plan.join('\n').toStdString();
        for (const char* table : {"Recepcion_Tplus", "processed_files", "Tarvolin", "Repetidor"})
            EXPECT_FALSE(test::scansWholeTable(plan, table)) << table << ":\n" << shown;
    }
    EXPECT_GT(checked, 25);
}

TPLUS_ON_BOTH_ENGINES(StatementPlans);
