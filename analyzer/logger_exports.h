#pragma once

#include "analyzer_settings.h"
#include "connection.h"
#include "export_store.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>

namespace tplus::analyzer {

struct ExportSummary {
    QStringList filesWritten; // full paths, in the order written
    QStringList filesRemoved; // mode "0": removed again after the pause
    int loggersExported = 0;
};

inline const char* const kImportHeaderFileName = "baseinsql.txt";

// Writes, logger by logger, the readings later than the logger's stored day
// and then moves the logger's latest values and day up to the last of them.
// Every logger of the list is followed by a 1000 ms pause. Each file is on
// the disk before its logger moves; the moves of a group of files are
// committed together, once the group is full or old, and at the end.
class LoggerExporter {
public:
    LoggerExporter(db::Connection& connection, AnalyzerSettings settings);

    // A group closes after this many files, or once this many milliseconds
    // have passed since its first file: with the real pauses each logger
    // then moves on its own, without them the disk is synced once a group.
    static constexpr int kFilesPerCommit = 100;
    static constexpr int kCommitAfterMs = 1000;
    void setCommitGroup(int files, int milliseconds) {
        m_filesPerCommit = files;
        m_commitAfterMs = milliseconds;
    }

    // Called whenever the export memo (the lines of the file being built) changes.
    void setMemoObserver(std::function<void(const QStringList&)> observer) {
        m_memoObserver = std::move(observer);
    }

    // The export step: Makecsv in modes "0" and "1", Makeias in mode "2",
    // nothing otherwise. Throws IoError when a file cannot be read or written.
    ExportSummary run();
    ExportSummary Makecsv();
    ExportSummary Makeias();

    // The export directory put in front of a file name; a relative one is
    // taken in the program directory.
    QString exportPath(const QString& fileName) const;

private:
    void setMemo(QStringList lines);
    // Writes the logger's file, then queues the move of the logger past the
    // readings in it.
    void writeLoggerFile(const QString& path, const QStringList& lines,
                         const db::ExportLogger& logger,
                         const std::vector<db::NewReading>& readings, ExportSummary& summary);
    // Commits the queued moves in one transaction. A refused move leaves its
    // logger where it was (its readings go out again next time); a database
    // that is unavailable throws, and the loggers of the group stay.
    void commitMoves();
    template <typename Export> ExportSummary committingMoves(Export work);
    ExportSummary writeCsvFiles();
    ExportSummary writeImportFiles();
    QString unusedCsvPath();
    // stem + ".csv", or stem + "_2.csv", "_3.csv"... when that file exists.
    QString unusedImportPath(const QString& stem) const;

    db::Connection& m_connection;
    AnalyzerSettings m_settings;
    std::function<void(const QStringList&)> m_memoObserver;
    QDateTime m_lastStamp;
    struct PendingMove {
        db::ExportLogger logger;
        db::NewReading last;
    };
    std::vector<PendingMove> m_pending;
    QElapsedTimer m_groupAge;
    int m_filesPerCommit = kFilesPerCommit;
    int m_commitAfterMs = kCommitAfterMs;
};

// A value as an export field: the file's separator and the control
// characters (a line break would start a line of its own) become '_', so
// that no value adds fields or lines for the program that reads the file.
QString exportFieldText(const QString& value, QChar separator);

// A reference reduced to characters a file name can hold.
QString fileNameSafe(const QString& reference);

} // namespace tplus::analyzer
