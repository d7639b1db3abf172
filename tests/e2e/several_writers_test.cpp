// Several writers on one database at once: the real vesk analysing 200
// message files while two desktop sessions, each with a connection of its
// own, import patrol lines and rename loggers. Afterwards every logger and
// reading is there exactly once, every reading carries its logger's
// reference, and every logger's latest values are those of its newest reading.
#include "analyzer_fixture.h"
#include "engine.h"
#include "logger_edit_store.h"
#include "patrol_import.h"
#include "program_dir_fixture.h"
#include "vesk_run.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

using namespace tplus;
using tplus::test::headerLine;
using tplus::test::RecordFields;
using tplus::test::reportText;

namespace {

constexpr int kReportLoggers = 40;  // serials 1..40, five reports each
constexpr int kReportDays = 5;      // 1 to 5 March 2008
constexpr int kSharedLoggers = 10;  // serials 1..10 also have a newer patrol reading
constexpr int kPatrolLoggers = 100; // serials 1001..1100, from patrol lines only
constexpr int kRenameRounds = 5;    // report loggers end as "A5-<serial>"
constexpr int kFiles = kReportLoggers * kReportDays;

QString hex2(int n) {
    return QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')).toUpper();
}

// File i: serial (i % 40) + 1 on day (i / 40) + 1 of March 2008, level
// serial + 40 x (day - 1), so consecutive files meet different loggers.
void writeMessageFiles(const test::ProgramDir& dir) {
    for (int i = 0; i < kFiles; ++i) {
        const int serial = i % kReportLoggers + 1;
        const int round = i / kReportLoggers;
        RecordFields r;
        r.serialHigh = "00";
        r.serialLow = QStringLiteral("%1").arg(serial, 4, 16, QLatin1Char('0')).toUpper();
        r.status = round % 2 ? "20" : "00";
        r.level = hex2(serial + kReportLoggers * round);
        r.day = hex2(round + 1);
        dir.writeLines(QStringLiteral("%1.vesk").arg(i, 4, 10, QLatin1Char('0')),
                       {headerLine("34600111222"), reportText("0012", "01", {r})});
    }
}

QString patrolLine(int serial, const QString& reference, const QString& date, int level) {
    return QStringLiteral(R"(%1,"AA ____ ____","%2","41,386/2,175","","","%3","L",%4,12,"")")
        .arg(serial, 8, 10, QLatin1Char('0'))
        .arg(reference, date)
        .arg(level);
}

// One desktop session: its own connection to "t+", made in its own thread.
void importPatrolLines(std::atomic<bool>& failed) {
    auto db = db::Connection::open(QStringLiteral("t+"));
    desktop::PatrolImporter importer(*db, QDate(2009, 12, 1), QStringLiteral("patrol"));
    for (int i = 0; i < kPatrolLoggers; ++i) {
        const int serial = 1001 + i;
        importer.procesalinea(
            patrolLine(serial, QStringLiteral("P-%1").arg(serial), "25/11/2009", serial % 200),
            i + 3);
        if (i < kSharedLoggers)
            importer.procesalinea(
                patrolLine(i + 1, QStringLiteral("S-%1").arg(i + 1), "7/3/2008", 201), i + 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!importer.report().refusals.isEmpty())
        failed = true;
}

// The other session renames loggers while the analyzer stores their
// readings: each patrol logger once to "R-<serial>", each report logger in
// rounds to "A1-<serial>" ... "A5-<serial>".
void renameLoggers(std::atomic<bool>& failed) {
    auto db = db::Connection::open(QStringLiteral("t+"));
    db::LoggerEditStore store(*db);
    struct Target {
        int serial;
        QStringList names; // what it may be called now, the newest last
        int renamesLeft;
    };
    std::vector<Target> targets;
    for (int i = 0; i < kPatrolLoggers; ++i)
        targets.push_back({1001 + i, {QStringLiteral("P-%1").arg(1001 + i)}, 1});
    for (int serial = 1; serial <= kReportLoggers; ++serial)
        targets.push_back(
            {serial, {QString::number(serial), QStringLiteral("S-%1").arg(serial)}, kRenameRounds});
    const QDeadlineTimer deadline(240000);
    int left = static_cast<int>(targets.size());
    while (left > 0 && !deadline.hasExpired()) {
        for (Target& t : targets) {
            if (t.renamesLeft == 0)
                continue;
            std::optional<std::pair<db::LoggerRecord, QVariant>> loaded;
            QString from;
            for (const QString& name : t.names)
                if ((loaded = store.load(name))) {
                    from = name;
                    break;
                }
            if (!loaded)
                continue;
            db::LoggerRecord record = loaded->first;
            record.reference =
                t.serial > 1000
                    ? QStringLiteral("R-%1").arg(t.serial)
                    : QStringLiteral("A%1-%2").arg(kRenameRounds - t.renamesLeft + 1).arg(t.serial);
            if (!store.modify(loaded->second, record, from))
                failed = true;
            t.names = {record.reference};
            if (--t.renamesLeft == 0)
                --left;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (left > 0)
        failed = true;
}

class SeveralWriters : public ::testing::TestWithParam<test::Engine> {};

QStringList column(db::Connection& db, const QString& sql) {
    QStringList out;
    for (db::Query q = db.query(sql); !q.eof(); q.next())
        out << q.asText(0);
    return out;
}

} // namespace

TEST_P(SeveralWriters, AnalyzerAndTwoDesktopSessionsLoseNothing) {
    test::ProgramDir dir(GetParam());
    dir.writeLines("vesk.ini", {"", "", "", ""}); // no export
    writeMessageFiles(dir);

    std::atomic<bool> importFailed{false};
    std::atomic<bool> renameFailed{false};
    std::thread importer([&] { importPatrolLines(importFailed); });
    std::thread renamer([&] { renameLoggers(renameFailed); });
    // A file kept by the database (a writer that would not give way) waits
    // for the next start of the analyzer, as the gateway would start it.
    QStringList errors;
    for (int start = 0; start < 3; ++start) {
        const test::VeskRun run = test::runVesk(dir, {{"VESK_PAUSE_MS", "2"}}, 240000);
        EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        errors << run.standardError;
        if (QDir(dir.path()).entryList({"*.vesk"}, QDir::Files).isEmpty())
            break;
    }
    importer.join();
    renamer.join();
    EXPECT_FALSE(importFailed);
    EXPECT_FALSE(renameFailed);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.vesk"}, QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(dir.file("rejected")).entryList(QDir::Files).isEmpty())
        << errors.join('\n').toStdString();

    auto db = dir.open();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Tarvolin").toInt(), kReportLoggers + kPatrolLoggers);
    EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT nserie) FROM Tarvolin").toInt(),
              kReportLoggers + kPatrolLoggers);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt(),
              kFiles + kPatrolLoggers + kSharedLoggers);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM processed_files").toInt(), kFiles);
    // Every reading under its logger's reference, the renames included.
    EXPECT_EQ(column(*db, "SELECT r.nserie FROM Recepcion_Tplus r LEFT JOIN Tarvolin t ON "
                          "t.nserie = r.nserie WHERE t.referencia_gis IS NULL OR "
                          "t.referencia_gis <> r.referencia_gis"),
              QStringList{});
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Tarvolin WHERE referencia_gis LIKE 'R-%' OR "
                         "referencia_gis LIKE 'A5-%'")
                  .toInt(),
              kPatrolLoggers + kReportLoggers);
    // Latest values: those of the newest reading (no logger has two on one day).
    EXPECT_EQ(column(*db, "SELECT t.nserie FROM Tarvolin t WHERE t.fecha IS NULL OR t.fecha <> "
                          "(SELECT MAX(fecha) FROM Recepcion_Tplus r WHERE r.nserie = t.nserie) "
                          "OR NOT EXISTS (SELECT 1 FROM Recepcion_Tplus r WHERE r.nserie = "
                          "t.nserie AND r.fecha = t.fecha AND r.nivel = t.nivel AND "
                          "r.dispersion = t.dispersion AND r.estado = t.estado)"),
              QStringList{});
    // The shared loggers end on the patrol's 7 March, the others on 5 March.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Tarvolin WHERE nivel = 201").toInt(),
              kSharedLoggers);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM Tarvolin WHERE nserie <= ? AND nivel > ? AND "
                         "nivel < 201",
                         {kReportLoggers, kReportLoggers * (kReportDays - 1)})
                  .toInt(),
              kReportLoggers - kSharedLoggers);
}

TPLUS_ON_BOTH_ENGINES(SeveralWriters);
