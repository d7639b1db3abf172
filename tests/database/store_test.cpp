// The store of the logger tables on its own: the one rule of the latest
// values for every writer, a logger's rename and removal with its readings,
// emptying, and each sequence all or nothing.
#include "both_engines.h"
#include "export_store.h"
#include "logger_edit_store.h"
#include "logger_tables.h"
#include "patrol_store.h"
#include "reading_store.h"
#include "repeater_table.h"
#include "schema.h"
#include "statement_faults.h"
#include "transaction.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tplus;

namespace {

constexpr int k4March = 39511;
constexpr int k5March = 39512;
constexpr int k6March = 39513;

class Store : public test::BothEngines {
protected:
    void addLogger(qint64 serial, const QString& reference, const QVariant& day, int level = 7) {
        ASSERT_TRUE(c->exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, "
                            "nserierep, estado, nivel, dispersion, fecha) "
                            "VALUES (?, ?, '0', '0', 0, 0, ?, 9, ?)",
                            {serial, reference, level, day}));
    }
    void addReading(qint64 serial, const QString& reference, const QVariant& day, int level = 1) {
        ASSERT_TRUE(c->exec("INSERT INTO Recepcion_Tplus (nserie, referencia_gis, estado, nivel, "
                            "dispersion, fecha) VALUES (?, ?, 0, ?, 1, ?)",
                            {serial, reference, level, day}));
    }
    QStringList rows(const QString& sql) {
        QStringList out;
        for (db::Query q = c->query(sql); !q.eof(); q.next()) {
            QStringList row;
            for (int i = 0; i < q.columnCount(); ++i)
                row << q.asText(i);
            out << row.join('|');
        }
        return out;
    }
    QStringList loggers() {
        return rows("SELECT nserie, referencia_gis, nivel, fecha FROM Tarvolin ORDER BY n");
    }
    QStringList readings() {
        return rows("SELECT nserie, referencia_gis, fecha FROM Recepcion_Tplus ORDER BY nserie, "
                    "fecha, referencia_gis");
    }
    // Every row of a table, ordered by all of its columns.
    QStringList table(const QString& name) {
        for (const db::TableColumns& t : db::schemaTables())
            if (t.table == name) {
                QStringList order;
                for (qsizetype i = 1; i <= t.columns.size(); ++i)
                    order << QString::number(i);
                return rows("SELECT * FROM " + name + " ORDER BY " + order.join(','));
            }
        ADD_FAILURE() << "no table " << name.toStdString();
        return {};
    }
    // Every row of every table a store writes.
    QStringList everything() {
        return QStringList{"Tarvolin"} + table("Tarvolin") + QStringList{"Recepcion_Tplus"} +
               table("Recepcion_Tplus") + QStringList{"Repetidor"} + table("Repetidor") +
               QStringList{"Almacen"} + table("Almacen");
    }
};

db::RepeaterSettings repeater(const QString& serial) {
    db::RepeaterSettings settings;
    settings.ecu = "1";
    settings.serial = serial;
    return settings;
}

db::ReportReading report(qint64 serial, int level, int day) {
    db::ReportReading r;
    r.serial = serial;
    r.repeaterSerial = 12;
    r.phoneNumber = "0034600";
    r.values = {1, level, 20, day};
    r.storageDay = 46000;
    return r;
}

// The three writers of a logger's latest values, each given a reading of
// level 99 on `day` for the logger 4660 "P-1".
using Writer = std::function<void(db::Connection&, int day)>;

void analyzerWrites(db::Connection& c, int day) {
    db::storeReportReading(c, report(4660, 99, day));
}

void patrolWrites(db::Connection& c, int day) {
    db::PatrolLineStore line(c);
    const auto stored = line.findLogger(4660);
    ASSERT_TRUE(stored.found);
    line.followFirstReading(4660, stored, {1, 99, 20, day});
    line.commit();
}

void exportWrites(db::Connection& c, int day) {
    const std::vector<db::ExportLogger> loggers = db::exportLoggers(c);
    ASSERT_EQ(loggers.size(), 1u);
    db::NewReading reading;
    reading.values = {1, 99, 20, day};
    db::moveLoggerPast(c, "p-1", reading, loggers.front().day);
}

} // namespace

TEST_P(Store, LatestValuesFollowOneRuleForEveryWriter) {
    struct Case {
        const char* name;
        QVariant storedDay;
        std::optional<int> newerReadingStored; // a reading already stored for the serial
        int readingDay;
        bool takesOver;
        bool undatedReadingStored = false; // and one without a day
    };
    const Case cases[] = {
        {"newer", k4March, std::nullopt, k5March, true},
        {"same day", k5March, std::nullopt, k5March, true},
        {"older", k6March, std::nullopt, k5March, false},
        {"no stored day", QVariant(), std::nullopt, k5March, true},
        {"older than a reading already stored", k4March, k6March, k5March, false},
        {"older than a reading, beside one without a day", k4March, k6March, k5March, false, true},
        {"beside a reading without a day", k4March, std::nullopt, k5March, true, true},
    };
    const std::pair<const char*, Writer> writers[] = {
        {"analyzer", analyzerWrites}, {"patrol", patrolWrites}, {"export", exportWrites}};
    for (const auto& [writerName, write] : writers)
        for (const Case& k : cases) {
            // The export only ever moves a logger to the newest of its readings.
            if ((k.newerReadingStored || k.undatedReadingStored) &&
                std::string(writerName) == "export")
                continue;
            SCOPED_TRACE(std::string(writerName) + ": " + k.name);
            ASSERT_TRUE(c->exec("DELETE FROM Tarvolin"));
            ASSERT_TRUE(c->exec("DELETE FROM Recepcion_Tplus"));
            addLogger(4660, "P-1", k.storedDay);
            if (k.newerReadingStored)
                addReading(4660, "P-1", *k.newerReadingStored);
            if (k.undatedReadingStored)
                addReading(4660, "P-1", QVariant(QMetaType::fromType<int>()));
            write(*c, k.readingDay);
            const QString before =
                "4660|P-1|7|" + (k.storedDay.isNull() ? QString() : k.storedDay.toString());
            const QString after = "4660|P-1|99|" + QString::number(k.readingDay);
            EXPECT_EQ(loggers(), QStringList{k.takesOver ? after : before});
        }
}

TEST_P(Store, ReportReadingOfANewSerialCreatesItsLogger) {
    const db::StoredReportReading stored = db::storeReportReading(*c, report(4660, 99, k5March));
    EXPECT_TRUE(stored.loggerCreated);
    EXPECT_TRUE(stored.loggerUpdated);
    EXPECT_EQ(stored.reference, "4660");
    EXPECT_EQ(rows("SELECT nserie, referencia_gis, coordx, coordy, nserierep, telefono, estado, "
                   "fecha FROM Tarvolin"),
              QStringList{"4660|4660|0|0|12|0034600|1|39512"});
    EXPECT_EQ(rows("SELECT DT, nserie, nivel, dispersion, estado, fecha, telefono, ecurep, "
                   "referencia_gis FROM Recepcion_Tplus"),
              QStringList{"46000|4660|99|20|1|39512|0034600|12|4660"});
    // A second reading of the serial finds the logger.
    EXPECT_FALSE(db::storeReportReading(*c, report(4660, 98, k6March)).loggerCreated);
    EXPECT_EQ(loggers(), QStringList{"4660|4660|98|39513"});
}

TEST_P(Store, RenameAndRemovalCarryTheReadingsOfTheReference) {
    using Change = std::function<void(db::LoggerEditStore&, const QVariant& n)>;
    struct Case {
        const char* name;
        Change change;
        QStringList loggers;
        QStringList readings;
    };
    const Case cases[] = {
        {"rename R1 to R2 with a new serial",
         [](db::LoggerEditStore& s, const QVariant& n) {
             EXPECT_TRUE(s.modify(n, {1111, "R2", "2.1", "41.3", ""}, "R1"));
         },
         {"1111|R2|7|39511", "2002|R2|7|39511", "3003|R1|7|39511"},
         {"1111|R2|39511", "1111|R2|39512", "1111|R2|39513", "2002|R2|39513"}},
        {"remove R1",
         [](db::LoggerEditStore& s, const QVariant& n) { s.remove(n, "R1"); },
         {"2002|R2|7|39511", "3003|R1|7|39511"},
         {"2002|R2|39513"}},
        {"rename a row removed meanwhile changes nothing",
         [this](db::LoggerEditStore& s, const QVariant& n) {
             ASSERT_TRUE(c->exec("DELETE FROM Tarvolin WHERE n = ?", {n}));
             EXPECT_FALSE(s.modify(n, {1111, "R9", "", "", ""}, "R1"));
         },
         {"2002|R2|7|39511", "3003|R1|7|39511"},
         {"1001|R1|39511", "1001|r1|39512", "2002|R2|39513", "3003|R1|39513"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(c->exec("DELETE FROM Tarvolin"));
        ASSERT_TRUE(c->exec("DELETE FROM Recepcion_Tplus"));
        addLogger(1001, "R1", k4March);
        addLogger(2002, "R2", k4March);
        addLogger(3003, "R1", k4March); // another logger sharing the reference
        addReading(1001, "R1", k4March);
        addReading(1001, "r1", k5March); // matched without regard to case
        addReading(2002, "R2", k6March);
        addReading(3003, "R1", k6March);
        db::LoggerEditStore store(*c);
        const auto loaded = store.load("r1");
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->first.serial.toLongLong(), 1001); // the first row of the reference
        k.change(store, loaded->second);
        EXPECT_EQ(loggers(), k.loggers);
        EXPECT_EQ(readings(), k.readings);
    }
}

TEST_P(Store, EmptyingKeepsTheWorkListAndTheFtpSettings) {
    addLogger(1001, "R1", k4March);
    addReading(1001, "R1", k4March);
    db::storeRepeaterSettings(*c, repeater("77"), "0034");
    ASSERT_TRUE(c->exec("INSERT INTO Almacen (nserie) VALUES (1234567)"));
    db::emptyLoggerTables(*c);
    EXPECT_EQ(everything(),
              QStringList({"Tarvolin", "Recepcion_Tplus", "Repetidor", "Almacen", "1234567"}));
    EXPECT_EQ(rows("SELECT port FROM ftp"), QStringList{"21"});
}

TEST_P(Store, AFailureInTheMiddleLeavesNothingHalfDone) {
    using Sequence = std::function<void(db::Connection&)>;
    struct Case {
        const char* name;
        const char* failing; // the statement made to fail, after others went through
        db::Refusal refusal;
        Sequence sequence;
    };
    const Case cases[] = {
        {"a reading with its logger's latest values", "BEFORE UPDATE ON Tarvolin",
         db::Refusal::Data, [](db::Connection& c) { analyzerWrites(c, k5March); }},
        {"a new logger with its reading", "BEFORE UPDATE ON Tarvolin", db::Refusal::Unavailable,
         [](db::Connection& c) { db::storeReportReading(c, report(9999, 1, k5March)); }},
        {"a rename with its readings", "BEFORE UPDATE ON Recepcion_Tplus", db::Refusal::Data,
         [](db::Connection& c) {
             db::LoggerEditStore store(c);
             store.modify(store.load("P-1")->second, {4661, "P-2", "", "", ""}, "P-1");
         }},
        {"a removal with its readings", "BEFORE DELETE ON Recepcion_Tplus",
         db::Refusal::Unavailable,
         [](db::Connection& c) {
             db::LoggerEditStore store(c);
             store.remove(store.load("P-1")->second, "P-1");
         }},
        {"emptying", "BEFORE DELETE ON Recepcion_Tplus", db::Refusal::Data,
         [](db::Connection& c) { db::emptyLoggerTables(c); }},
        {"a patrol line's rows", "BEFORE INSERT ON Recepcion_Tplus", db::Refusal::Unavailable,
         [](db::Connection& c) {
             db::PatrolLineStore line(c);
             EXPECT_FALSE(line.insertLogger(5555, "NEW", {"2.1", "41.3"}, 1, 2, 3, "25/11/2009"));
             line.insertReading(5555, "NEW", 46000, 1, 2, 3, "25/11/2009");
             line.commit();
         }},
        {"a step inside a larger transaction", "BEFORE INSERT ON Recepcion_Tplus",
         db::Refusal::Data,
         [](db::Connection& c) {
             db::Transaction file(c);
             db::storeRepeaterSettings(c, repeater("88"), "0035");
             analyzerWrites(c, k5March);
             file.commit();
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c = dir->open(); // a fresh connection: no trigger of the case before
        ASSERT_TRUE(c->exec("DELETE FROM Tarvolin"));
        ASSERT_TRUE(c->exec("DELETE FROM Recepcion_Tplus"));
        ASSERT_TRUE(c->exec("DELETE FROM Repetidor"));
        addLogger(4660, "P-1", k4March);
        addReading(4660, "P-1", k4March);
        ASSERT_TRUE(c->exec("INSERT INTO Repetidor (nserie, telefono) VALUES ('9', '1')"));
        const QStringList before = everything();
        test::failStatements(*c, k.failing, k.refusal);
        try {
            k.sequence(*c);
            ADD_FAILURE() << "the failing statement went through";
        } catch (const db::DatabaseError& error) {
            EXPECT_EQ(error.refusal(), k.refusal) << error.what();
        }
        EXPECT_EQ(everything(), before);
        // The connection is usable again: nothing is left open.
        EXPECT_TRUE(c->exec("INSERT INTO Almacen (nserie) VALUES (1)"));
        ASSERT_TRUE(c->exec("DELETE FROM Almacen"));
    }
}

// A caller that goes on after a refusal inside a message file's transaction:
// the commit then keeps the rows that went through, or says it kept nothing;
// a server would otherwise answer the commit by a silent rollback.
TEST_P(Store, ACommitAfterARefusalNeverLosesRowsSilently) {
    using Refused = std::function<void(db::Connection&)>;
    const std::pair<const char*, Refused> cases[] = {
        {"a statement refused",
         [](db::Connection& c) {
             EXPECT_FALSE(c.exec("INSERT INTO Recepcion_Tplus (nserie, fecha) VALUES (?, ?)",
                                 {9999, k5March}));
         }},
        {"a reading refused",
         [](db::Connection& c) {
             EXPECT_THROW(db::storeReportReading(c, report(9999, 1, k5March)), db::DatabaseError);
         }},
    };
    for (const auto& [name, refuse] : cases) {
        SCOPED_TRACE(name);
        c = dir->open(); // a fresh connection: no trigger of the case before
        ASSERT_TRUE(c->exec("DELETE FROM Tarvolin"));
        ASSERT_TRUE(c->exec("DELETE FROM Recepcion_Tplus"));
        test::failStatements(*c, "BEFORE INSERT ON Recepcion_Tplus", db::Refusal::Data,
                             "NEW.nserie = 9999");
        c->setQuietRefusals(true);
        bool committed = true;
        {
            db::Transaction file(*c);
            db::storeReportReading(*c, report(4660, 99, k5March));
            refuse(*c);
            try {
                file.commit();
            } catch (const db::DatabaseError& error) {
                committed = false;
                EXPECT_TRUE(error.unavailable()) << error.what();
            }
        }
        EXPECT_EQ(readings(), committed ? QStringList{"4660|4660|39512"} : QStringList{});
        EXPECT_EQ(loggers(), committed ? QStringList{"4660|4660|99|39512"} : QStringList{});
    }
}

TEST_P(Store, PatrolStatementRefusedForItsDataIsSkippedAlone) {
    test::failStatements(*c, "BEFORE INSERT ON Recepcion_Tplus", db::Refusal::Data);
    db::PatrolLineStore line(*c);
    EXPECT_FALSE(line.insertLogger(5555, "NEW", {"2.1", "41.3"}, 1, 2, 3, "25/11/2009"));
    const auto refused = line.insertReading(5555, "NEW", 46000, 1, 2, 3, "25/11/2009");
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->contains("made to fail")) << refused->toStdString();
    line.commit();
    EXPECT_EQ(loggers(), QStringList{"5555|NEW|2|40142"});
    EXPECT_TRUE(readings().isEmpty());
}

TPLUS_ON_BOTH_ENGINES(Store);
