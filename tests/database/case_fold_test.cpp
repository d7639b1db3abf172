// References match without regard to case for every letter, on both
// engines, and the lookups by a folded reference stay index searches.
#include "both_engines.h"
#include "export_store.h"
#include "logger_edit_store.h"
#include "query_plans.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tplus;

namespace {

constexpr int k4March = 39511;

class CaseFold : public test::BothEngines {
protected:
    void addLogger(int serial, const QString& reference) {
        ASSERT_TRUE(c->exec("INSERT INTO Tarvolin (nserie, referencia_gis, fecha) VALUES (?, ?, ?)",
                            {serial, reference, k4March}));
    }
    void addReading(int serial, const QString& reference, int day) {
        ASSERT_TRUE(c->exec("INSERT INTO Recepcion_Tplus (nserie, referencia_gis, estado, nivel, "
                            "dispersion, fecha) VALUES (?, ?, 0, 1, 1, ?)",
                            {serial, reference, day}));
    }
    QStringList readingReferences() {
        QStringList out;
        for (db::Query q = c->query("SELECT referencia_gis FROM Recepcion_Tplus ORDER BY fecha, "
                                    "nserie");
             !q.eof(); q.next())
            out << q.asText(0);
        return out;
    }
};

} // namespace

TEST_P(CaseFold, EveryLetterCaseOfAReferenceIsTheLoggersAndFoundByIndex) {
    addLogger(1, QStringLiteral("Peña"));
    addLogger(2, QStringLiteral("Pena")); // another logger: n is not ñ
    addReading(1, QStringLiteral("PEÑA"), k4March + 1);
    addReading(1, QStringLiteral("PEñA"), k4March + 2);
    addReading(1, QStringLiteral("pEña"), k4March + 3);
    addReading(2, QStringLiteral("PENA"), k4March + 1);

    test::StatementRecorder recorder(*c);
    const std::vector<db::NewReading> exported =
        db::newReadings(*c, QStringLiteral("Peña"), k4March);
    ASSERT_EQ(exported.size(), 3u);
    EXPECT_EQ(exported.back().reference, QStringLiteral("pEña"));
    EXPECT_TRUE(db::moveLoggerPast(*c, QStringLiteral("Peña"), exported.back(), k4March));

    db::LoggerEditStore editor(*c);
    const auto loaded = editor.load(QStringLiteral("PEÑA"));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->first.serial.toInt(), 1);
    EXPECT_TRUE(editor.modify(loaded->second, {1, QStringLiteral("Peña Alta"), "0", "0", ""},
                              QStringLiteral("Peña")));
    EXPECT_EQ(readingReferences(), QStringList({"Peña Alta", "PENA", "Peña Alta", "Peña Alta"}));
    EXPECT_EQ(c->scalar("SELECT fecha FROM Tarvolin WHERE nserie = 1").toInt(), k4March + 3);
    EXPECT_EQ(c->scalar("SELECT fecha FROM Tarvolin WHERE nserie = 2").toInt(), k4March);

    const std::vector<test::RanStatement> ran = recorder.statements();
    int folded = 0;
    for (const test::RanStatement& statement : ran) {
        if (!statement.sql.contains("tplus_fold("))
            continue;
        ++folded;
        SCOPED_TRACE(statement.sql.toStdString());
        const QStringList plan = test::queryPlan(*c, statement);
        EXPECT_FALSE(test::scansWholeTable(plan, "Recepcion_Tplus"))
            << plan.join('\n').toStdString();
        EXPECT_FALSE(test::scansWholeTable(plan, "Tarvolin")) << plan.join('\n').toStdString();
        EXPECT_TRUE(plan.join('\n').contains("_fold")) << plan.join('\n').toStdString();
    }
    EXPECT_EQ(folded, 4); // export, move on, load, rename's readings
}

TPLUS_ON_BOTH_ENGINES(CaseFold);
