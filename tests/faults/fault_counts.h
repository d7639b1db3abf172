#pragma once

#include "connection.h"
#include "modem_simulator.h"
#include "wait_until.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tplus::test {

// A logger report of repeater 0012 with one record of this logger (level
// 10 unless given, spread 5, 5 March 2008): one report, one reading, one
// serial each.
inline QByteArray loggerReport(int serial, int level = 10) {
    const auto hex = [](int value, int digits) {
        return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
    };
    return "vesk0012,01,00" + hex(serial & 0xFFFF, 4) + "00" + hex(level & 0xFF, 2) + "05" +
           hex(serial >> 16, 2) + "4C0803050A00";
}

// count unread SMS, one report of serial first, first + 1, ...
inline QList<tools::ModemSimulator::StoreEntry> unreadReports(int first, int count) {
    QList<tools::ModemSimulator::StoreEntry> store;
    for (int i = 0; i < count; ++i)
        store.append(
            {i + 1, "REC UNREAD", "+34600000012", "08/05/07,08:40:12+08", loggerReport(first + i)});
    return store;
}

// Writes a message file as the gateway does: header and text, CR LF each.
inline bool writeMessageFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("+CMGL: 1,\"REC UNREAD\",\"+34600000012\",,\"08/05/07,08:40:12+08\"\r\n" + text +
               "\r\n");
    return file.flush();
}

// What came out of a road: the readings stored, how many serials they
// cover (fewer means one was stored twice) and the message files kept.
struct RoadOutcome {
    int readings = 0;
    int serials = 0;
    int keptFiles = 0; // *.vesk left in the folder and files in rejected/

    static RoadOutcome of(db::Connection& t, const QString& folder) {
        RoadOutcome out;
        out.readings = t.scalar("SELECT COUNT(*) FROM Recepcion_Tplus").toInt();
        out.serials = t.scalar("SELECT COUNT(DISTINCT nserie) FROM Recepcion_Tplus").toInt();
        out.keptFiles = QDir(folder).entryList({"*.vesk"}, QDir::Files).size() +
                        QDir(folder + "/rejected").entryList(QDir::Files).size();
        return out;
    }
    QString describe() const {
        return QStringLiteral("%1 readings of %2 serials, %3 files kept")
            .arg(readings)
            .arg(serials)
            .arg(keptFiles);
    }
};

// No message file left in the folder and no analyzer holding it.
inline bool analyzerIdle(const QString& folder) {
    return QDir(folder).entryList({"*.vesk"}, QDir::Files).isEmpty() &&
           !QFileInfo::exists(QDir(folder).filePath(QStringLiteral("vesk.lock")));
}
// Waits for the analyzer a cycle started to take every message file and end.
inline bool analyzerPassOver(const QString& folder) {
    return waitUntil([&] { return analyzerIdle(folder); }, 60000, 100);
}

// Another program (Python's sqlite3) takes the database's exclusive lock (or
// its write lock: "IMMEDIATE") and holds it for this many seconds; true once
// it holds it.
inline bool holdDatabaseLock(QProcess& holder, const QString& database, int seconds,
                             const QString& mode = QStringLiteral("EXCLUSIVE")) {
    holder.start("python3", {"-c",
                             "import sqlite3, sys, time\n"
                             "con = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                             "con.execute('BEGIN ' + sys.argv[3])\n"
                             "print('held', flush=True)\n"
                             "time.sleep(float(sys.argv[2]))\n"
                             "con.execute('COMMIT')\n",
                             database, QString::number(seconds), mode});
    return holder.waitForReadyRead(10000) && holder.readLine().trimmed() == "held";
}

} // namespace tplus::test
