// The same schema and statements on PostgreSQL, the engine for sites that
// outgrow one PC: a fresh database of the tests' server on loopback.
#include "alias.h"
#include "connection.h"
#include "program_dir_fixture.h"
#include "provisioning.h"
#include "schema.h"
#include "shared_postgres.h"
#include "transaction.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tplus;

TEST(DatabasePostgres, SchemaAndStatementsRunOnPostgres) {
    test::FreshPostgresDatabase database;
    test::ProgramDir dir(false);
    dir.writeLines("databases.ini", {"t+=" + database.url()});

    const db::ProvisionResult made = db::provision("t+");
    ASSERT_EQ(made.outcome, db::ProvisionOutcome::Created) << made.message.toStdString();
    EXPECT_EQ(db::provision("t+").outcome, db::ProvisionOutcome::AlreadyThere);

    auto t = db::Connection::open(QStringLiteral("t+"));
    EXPECT_TRUE(db::checkSchema(*t).ok) << db::checkSchema(*t).reason.toStdString();
    t->setQuietRefusals(true);
    ASSERT_TRUE(t->exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, telefono, "
                        "estado, nivel, dispersion, fecha) VALUES (?, ?, '0', '0', ?, 1, 2, 3, ?)",
                        {4660, "O'Hara", "0034999", db::dateParam("5/3/8")}));
    EXPECT_FALSE(
        t->exec("INSERT INTO Tarvolin (nserie, referencia_gis) VALUES (?, ?)", {4660, "x"}));
    ASSERT_TRUE(
        t->exec("INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, dispersion, "
                "estado, fecha) VALUES (?, ?, ?, 1, 1, 0, ?)",
                {db::dateParam("24/12/26"), 4660, "O'Hara", db::dateParam("6/3/2008")}));

    db::Query q = t->query("SELECT nserie, telefono, fecha, nserierep FROM Tarvolin WHERE "
                           "lower(referencia_gis) = lower(?)",
                           {"o'hara"});
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asInteger(0), 4660);
    EXPECT_EQ(q.asText(1), QStringLiteral("0034999"));
    EXPECT_EQ(q.asDateText(2), QStringLiteral("05/03/2008"));
    EXPECT_EQ(q.asInteger(3), 0);
    EXPECT_EQ(t->scalar("SELECT fecha FROM Recepcion_Tplus WHERE fecha > 39512 ORDER BY fecha DESC "
                        "LIMIT 1")
                  .toInt(),
              39513);
    db::Query ftp = t->query("SELECT server, \"user\", pass, port, passive FROM ftp");
    ASSERT_EQ(ftp.recordCount(), 1);
    EXPECT_EQ(ftp.asInteger(3), 21);
    EXPECT_TRUE(ftp.asBool(4));
}

// The server keeps a statement that failed inside a transaction until the
// rollback: it is freed then, not left behind for the life of the connection.
TEST(DatabasePostgres, AStatementRefusedInATransactionIsFreedByTheRollback) {
    test::ProgramDir dir(test::Engine::Postgresql);
    auto t = dir.open();
    t->setQuietRefusals(true);
    const QString refused =
        QStringLiteral("INSERT INTO Tarvolin (nserie, referencia_gis) VALUES (?, ?)");
    ASSERT_TRUE(t->exec(refused, {1, "R1"}));
    const auto keptByTheServer = [&] {
        return t
            ->scalar("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE "
                     "'%INSERT INTO Tarvolin (nserie, referencia_gis)%'")
            .toInt();
    };
    ASSERT_EQ(keptByTheServer(), 1);
    {
        db::Transaction transaction(*t);
        EXPECT_FALSE(t->exec(refused, {1, "taken serial"}));
    }
    EXPECT_EQ(keptByTheServer(), 0);
    EXPECT_TRUE(t->exec(refused, {2, "R2"}));
    EXPECT_EQ(keptByTheServer(), 1);
}
