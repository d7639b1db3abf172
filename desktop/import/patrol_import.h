#pragma once

#include "connection.h"
#include "dialogs.h"
#include "patrol_line.h"
#include "patrol_store.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace tplus::desktop {

// What one patrol import did. Refused statements are skipped so that the
// rest of the file still goes in, but each is listed for the operator.
struct PatrolImportReport {
    QString source; // the file read, for messages
    int dataLines = 0;
    int loggersAdded = 0;
    int loggersUpdated = 0; // a stored serial whose latest values followed the file
    int readingsAdded = 0;
    QStringList refusals;   // "line 7: reading of 25/11/2009 not stored: ..."
    int refusedLines = 0;   // data lines with at least one refusal
    bool cancelled = false; // stopped by the operator: nothing was stored

    bool changedDatabase() const {
        return !cancelled && loggersAdded + loggersUpdated + readingsAdded > 0;
    }
    int importedLines() const { return dataLines - refusedLines; }
};

// The operator's notice for the refusals of an import; empty when there were none.
QString patrolRefusalNotice(const PatrolImportReport& report);
// The notice at the end of every import: "10,000 lines: 9,998 imported, 2
// refused", the refusals under it; a cancelled import says nothing was stored.
QString patrolImportSummary(const PatrolImportReport& report);

// Writes patrol lines into one database: a logger row per line and a reading
// row per reading group. A serial already stored keeps its row and its
// reference; its latest values follow the line's first reading unless that
// reading is older than the stored day, and the line's readings carry the
// stored reference, so that lists and history stay with the logger.
class PatrolImporter {
public:
    // today: the storage day written to every reading (DT).
    PatrolImporter(db::Connection& database, const QDate& today, QString source = QString());

    // Imports one data line in one transaction; lineNumber is only for the
    // report. Throws db::DatabaseError when the database itself fails
    // (busy, disk full): nothing of the line stays (inside a whole-file
    // import, nothing of the file).
    void procesalinea(const QString& line, int lineNumber = 0);
    // The header skip, then every remaining line in file order. The display,
    // when given, follows the lines; false from it stops at that line.
    // Returns false when stopped.
    bool importLines(const QStringList& lines, ProgressDisplay* progress = nullptr);

    const PatrolImportReport& report() const { return m_report; }

private:
    void storeLine(const PatrolLine& line, int lineNumber);
    void insertLogger(db::PatrolLineStore& store, const PatrolLine& line, qint64 serial,
                      int lineNumber);
    void followFirstReading(db::PatrolLineStore& store, const PatrolLine& line, qint64 serial,
                            const db::PatrolLineStore::StoredLogger& stored, int lineNumber);
    void insertReading(db::PatrolLineStore& store, const PatrolReading& reading,
                       const QString& serialText, const QString& reference, int lineNumber);
    void refuse(int lineNumber, const QString& what, const QString& why);

    db::Connection& m_db;
    QDate m_today;
    PatrolImportReport m_report;
    int m_lastRefusedLine = -1;
};

// Reads a patrol CSV (Windows-1252). Throws IoError naming the file when it
// cannot be read.
QStringList readPatrolFile(const QString& path);

struct PatrolImportOptions {
    // Lift and shift: the logger tables are emptied in the import's own
    // transaction, so a stopped import keeps the data it was to replace.
    bool replaceLoggerTables = false;
    ProgressDisplay* progress = nullptr;
};

// The whole-file procedure every patrol import uses: one transaction for the
// whole file. Refused lines are skipped and listed; a cancel rolls it all
// back (the report says cancelled); an error rolls it all back and leaves as
// an exception that says nothing was imported.
PatrolImportReport importPatrolFile(db::Connection& database, const QString& path,
                                    const QDate& today);
PatrolImportReport importPatrolLines(db::Connection& database, const QStringList& lines,
                                     const QDate& today, const QString& source = QString(),
                                     const PatrolImportOptions& options = {});

} // namespace tplus::desktop
