#include "connection.h"
#include "program_dir_fixture.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tplus;

namespace {

void addLogger(db::Connection& c, int serial, const QString& ref) {
    ASSERT_TRUE(
        c.exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, estado, nivel, "
               "dispersion, fecha) VALUES (?, ?, '0', '0', 0, 0, 0, ?)",
               {serial, ref, db::dateParam("5/3/8")}));
}

QStringList refsMatching(db::Connection& c, const QString& ref) {
    QStringList out;
    for (db::Query q = c.query("SELECT referencia_gis FROM Tarvolin WHERE lower(referencia_gis) = "
                               "lower(?) ORDER BY nserie",
                               {ref});
         !q.eof(); q.next())
        out << q.asText(0);
    return out;
}

} // namespace

TEST(DatabaseReferences, EqualityWithoutCaseAndNoWildcards) {
    test::ProgramDir dir;
    auto t = dir.open();
    addLogger(*t, 1, "O'Hara");
    addLogger(*t, 2, "ab_c");
    addLogger(*t, 3, "abXc");
    addLogger(*t, 4, "50%");
    addLogger(*t, 5, "50 percent");
    addLogger(*t, 6, "Leak-7");
    EXPECT_EQ(refsMatching(*t, "o'hara"), QStringList({"O'Hara"}));
    EXPECT_EQ(refsMatching(*t, "AB_C"), QStringList({"ab_c"}));
    EXPECT_EQ(refsMatching(*t, "50%"), QStringList({"50%"}));
    EXPECT_EQ(refsMatching(*t, "LEAK-7"), QStringList({"Leak-7"}));
    EXPECT_TRUE(refsMatching(*t, "ab%").isEmpty());
}

TEST(DatabaseConnection, QueryRowsColumnsAndKinds) {
    test::ProgramDir dir;
    auto t = dir.open();
    addLogger(*t, 12, "0034");
    db::Query q =
        t->query("SELECT nserie, referencia_gis, fecha, passive, port FROM Tarvolin, ftp");
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asInteger(0), 12);
    EXPECT_EQ(q.asText(1), QStringLiteral("0034")); // text keeps leading zeros
    EXPECT_EQ(q.asDayNumber(2), 39512);
    EXPECT_TRUE(q.asBool(3));
    EXPECT_EQ(q.asInteger(4), 21);
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.first());
    EXPECT_EQ(q.asInteger(0), 12);
}

TEST(DatabaseConnection, RefusalsAreReportedNotThrownForStatementsAndThrownForSelects) {
    test::ProgramDir dir;
    auto t = dir.open();
    t->setQuietRefusals(true);
    addLogger(*t, 7, "A");
    // The serial is unique: the second row is refused.
    EXPECT_FALSE(t->exec("INSERT INTO Tarvolin (nserie, referencia_gis) VALUES (?, ?)", {7, "B"}));
    EXPECT_FALSE(t->exec("UPDATE NoSuchTable SET x = 1"));
    EXPECT_THROW(t->query("SELECT nothing FROM NoSuchTable"), db::DatabaseError);
    // The connection still works afterwards.
    EXPECT_TRUE(t->exec("UPDATE Tarvolin SET nivel = ? WHERE nserie = ?", {9, 7}));
    EXPECT_EQ(t->rowsAffected(), 1);
}

// The list fills' reading: the first column's text of every row, in order, as
// a full query gives it.
TEST(DatabaseConnection, FirstColumnGivesTheTextOfEveryRow) {
    test::ProgramDir dir;
    auto t = dir.open();
    t->setQuietRefusals(true);
    addLogger(*t, 3, "0034");
    addLogger(*t, 1, "Ñu");
    ASSERT_TRUE(t->exec("INSERT INTO Tarvolin (nserie) VALUES (2)")); // no reference
    struct Case {
        const char* sql;
        QVariantList params;
        QStringList expected;
    };
    const Case cases[] = {
        {"SELECT referencia_gis FROM Tarvolin ORDER BY nserie", {}, {"Ñu", "", "0034"}},
        {"SELECT referencia_gis, nserie FROM Tarvolin WHERE nserie > ? ORDER BY nserie DESC",
         {1},
         {"0034", ""}},
        {"SELECT nserie FROM Tarvolin WHERE nserie = ?", {9}, {}},
        {"SELECT nserie FROM Tarvolin WHERE referencia_gis = ?", {"Ñu"}, {"1"}},
        {"SELECT nserie FROM Tarvolin ORDER BY tplus_fold(referencia_gis), nserie",
         {},
         {"2", "3", "1"}},
        // A day's text is bound as its day number.
        {"SELECT referencia_gis FROM Tarvolin WHERE fecha = ? ORDER BY nserie",
         {db::dateParam("5/3/8")},
         {"Ñu", "0034"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QStringList values = t->firstColumn(c.sql, c.params);
        EXPECT_EQ(values, c.expected);
        QStringList viaQuery;
        for (db::Query q = t->query(c.sql, c.params); !q.eof(); q.next())
            viaQuery << q.asText(0);
        EXPECT_EQ(values, viaQuery);
    }
    EXPECT_THROW(t->firstColumn("SELECT nothing FROM NoSuchTable"), db::DatabaseError);
}

TEST(DatabaseConnection, EmptyingTheThreeTablesKeepsAlmacenAndFtp) {
    test::ProgramDir dir;
    auto t = dir.open();
    addLogger(*t, 1, "A");
    ASSERT_TRUE(t->exec(
        "INSERT INTO Recepcion_Tplus (nserie, referencia_gis, fecha) VALUES (1, 'A', 39512)"));
    ASSERT_TRUE(t->exec("INSERT INTO Repetidor (nserie, telefono) VALUES ('5', '999')"));
    ASSERT_TRUE(t->exec("INSERT INTO Almacen (nserie) VALUES (1234567)"));
    for (const char* table : {"tarvolin", "repetidor", "Recepcion_tplus"})
        ASSERT_TRUE(t->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
    EXPECT_EQ(t->scalar("SELECT count(*) FROM Tarvolin").toInt(), 0);
    EXPECT_EQ(t->scalar("SELECT count(*) FROM Recepcion_Tplus").toInt(), 0);
    EXPECT_EQ(t->scalar("SELECT count(*) FROM Repetidor").toInt(), 0);
    EXPECT_EQ(t->scalar("SELECT count(*) FROM Almacen").toInt(), 1);
    EXPECT_EQ(t->scalar("SELECT count(*) FROM ftp").toInt(), 1);
}

TEST(DatabaseConnection, TwoProgramsOnOneFileRefuseNothing) {
    test::ProgramDir dir;
    auto reader = dir.open();
    addLogger(*reader, 1, "A");
    std::atomic<int> refusedWrites{0};
    std::atomic<bool> done{false};
    // The writer runs on its own thread with its own connection, as the
    // analyzer does in its own process.
    std::thread writer([&] {
        auto w = db::Connection::open(QStringLiteral("t+"));
        for (int i = 0; i < 400; ++i) {
            if (!w->exec("INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, "
                         "dispersion, estado, fecha) VALUES (?, 1, 'A', ?, 0, 0, ?)",
                         {39512, i % 256, 39512 + i}))
                ++refusedWrites;
            if (!w->exec("UPDATE Tarvolin SET nivel = ?, fecha = ? WHERE nserie = 1",
                         {i % 256, 39512 + i}))
                ++refusedWrites;
        }
        done = true;
    });
    int reads = 0, refusedReads = 0;
    while (!done || reads < 50) {
        try {
            db::Query q = reader->query(
                "SELECT DISTINCT referencia_gis FROM Tarvolin ORDER BY referencia_gis");
            db::Query h = reader->query("SELECT DISTINCT fecha, nivel FROM Recepcion_Tplus WHERE "
                                        "lower(referencia_gis) = lower(?) ORDER BY fecha DESC",
                                        {"a"});
            ++reads;
        } catch (const db::DatabaseError&) {
            ++refusedReads;
        }
    }
    writer.join();
    EXPECT_EQ(refusedWrites.load(), 0);
    EXPECT_EQ(refusedReads, 0);
    EXPECT_EQ(reader->scalar("SELECT count(*) FROM Recepcion_Tplus").toInt(), 400);
}

// A statement's values reach the engine as their kinds: a null text is no
// value, an empty one is a text, a day's text its day number.
TEST(DatabaseConnection, StatementValuesReachTheEngineAsTheirKinds) {
    test::ProgramDir dir;
    auto t = dir.open();
    ASSERT_TRUE(t->exec("CREATE TEMP TABLE v (x)"));
    struct Case {
        const char* name;
        QVariant value;
        const char* stored; // typeof and quote of the stored value
    };
    const Case cases[] = {
        {"null text", QString(), "null:NULL"},
        {"empty text", QStringLiteral(""), "text:''"},
        {"text", QStringLiteral("Ñu"), "text:'Ñu'"},
        {"whole number", 5, "integer:5"},
        {"large number", qint64(1) << 40, "integer:1099511627776"},
        {"truth value", true, "integer:1"},
        {"real", 2.5, "real:2.5"},
        {"day text", db::dateParam("5/3/8"), "integer:39512"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(t->exec("DELETE FROM v"));
        ASSERT_TRUE(t->exec("INSERT INTO v (x) VALUES (?)", {c.value}));
        EXPECT_EQ(t->rowsAffected(), 1);
        EXPECT_EQ(t->scalar("SELECT typeof(x) || ':' || quote(x) FROM v").toString(),
                  QString::fromUtf8(c.stored));
    }
}
