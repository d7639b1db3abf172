#pragma once

#include "connection.h"
#include "engine.h"
#include "pause.h"
#include "program_dir_fixture.h"
#include "program_start.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tplus::test {

// One record of a logger report: 27 characters, the comma first.
struct RecordFields {
    QString serialLow = QStringLiteral("41C9");
    QString status = QStringLiteral("A0");
    QString level = QStringLiteral("64");
    QString spread = QStringLiteral("14");
    QString serialHigh = QStringLiteral("3E");
    QString gsm = QStringLiteral("4C");
    QString year = QStringLiteral("08");
    QString month = QStringLiteral("03");
    QString day = QStringLiteral("05");
    QString hour = QStringLiteral("14");
    QString minute = QStringLiteral("0E");

    QString text() const {
        return QStringLiteral(",00") + serialLow + status + level + spread + serialHigh + gsm +
               year + month + day + hour + minute;
    }
};

inline RecordFields recordFor(const QString& serialHigh, const QString& serialLow) {
    RecordFields r;
    r.serialHigh = serialHigh;
    r.serialLow = serialLow;
    return r;
}

// "vesk" + repeater serial + "," + count + the records.
inline QString reportText(const QString& repeater, const QString& count,
                          const std::vector<RecordFields>& records) {
    QString text = QStringLiteral("vesk") + repeater + QLatin1Char(',') + count;
    for (const RecordFields& r : records)
        text += r.text();
    return text;
}

inline QString headerLine(const QString& phone) {
    return QStringLiteral("+CMGL: 1,\"REC UNREAD\",\"+%1\",,\"08/05/07,08:40:12+08\"").arg(phone);
}

// "serial x readings" for every serial with readings, in serial order.
inline QStringList readingsPerSerial(db::Connection& connection) {
    QStringList out;
    for (db::Query q = connection.query("SELECT nserie, COUNT(*) FROM Recepcion_Tplus GROUP BY "
                                        "nserie ORDER BY nserie");
         !q.eof(); q.next())
        out << q.asText(0) + "x" + q.asText(1);
    return out;
}

// A temporary program directory with both databases (SQLite unless told),
// a connection to "t+", and recording pauses and program starts.
class AnalyzerFixture : public ::testing::Test {
protected:
    explicit AnalyzerFixture(Engine engine = Engine::Sqlite) : dir(engine) {}

    void SetUp() override {
        setPauseFunction([this](int ms) { pauses.push_back(ms); });
        setProgramStarter([this](const ProgramStartRequest& request) {
            starts.push_back(request);
            return true;
        });
        db = dir.open();
    }
    void TearDown() override {
        db.reset();
        setPauseFunction({});
        setProgramStarter({});
    }

    qint64 count(const QString& sql, const QVariantList& params = {}) {
        return db->scalar(sql, params).toLongLong();
    }

    ProgramDir dir;
    std::unique_ptr<db::Connection> db;
    std::vector<int> pauses;
    std::vector<ProgramStartRequest> starts;
};

// The same with the databases on the engine of the parameter.
class AnalyzerOnBothEngines : public ::testing::WithParamInterface<Engine>, public AnalyzerFixture {
protected:
    AnalyzerOnBothEngines() : AnalyzerFixture(GetParam()) {}
};

} // namespace tplus::test
