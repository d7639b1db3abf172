#pragma once

#include "analysis_step.h"
#include "analyzer_settings.h"
#include "logger_exports.h"
#include "message_file.h"
#include "message_folder.h"
#include "message_group.h"
#include "processed_files.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace tplus::analyzer {

// What the window mirrors while the pass runs. The message list is told
// whole once, then by the names that arrive in it and leave it.
struct PassObserver {
    std::function<void(const QString&)> codeField;
    std::function<void(const QStringList&)> messageList;
    std::function<void(const QString&)> messageArrived;
    std::function<void(const QString&)> messageGone;
    std::function<void(const QStringList&)> resultMemo;
    std::function<void(const QStringList&)> exportMemo;
};

struct PassSummary {
    QStringList analysed; // message file names, in the order taken
    QStringList rejected; // moved into the "rejected" folder
    // Found again after their rows were stored (a pass ended before it could
    // delete them): only deleted, never stored twice.
    QStringList alreadyStored;
    QStringList problems; // every line written to standard error
    int readingsStored = 0;
    // The database could not take a file (busy, locked, read-only, disk
    // full, connection lost): why. The pass stopped there; that file and the
    // ones after it stay for the next pass, and nothing was exported.
    QString stoppedBy;
    ExportSummary exports;
};

// The one line a pass leaves in the log: "3 files: 5 readings stored, 1 file
// rejected".
QString passSummaryLine(const PassSummary& summary);

inline const char* const kRejectedFolder = "rejected";

// One pass over the message files and the export step. Each file is read,
// analysed, stored in one transaction and deleted, followed by a 3000 ms
// pause. A file whose analysis raises an error, whose data the database
// refuses, or whose marker stands only in another letter case stores nothing
// and is moved into the "rejected" folder instead, with the reason on
// standard error, and the pass goes on with the next file. A database that
// cannot take the file stops the pass: nothing of the file is stored and it
// stays where it is.
//
// With the pauses scaled out (a backlog), the files are committed in groups
// of the settings' size instead of one by one, each deleted once its group
// has committed. A group that meets anything but a refused file on SQLite (a
// busy or lost database, a refused commit, any refusal on a server) is rolled
// back whole and its files are taken again one by one as above.
class AnalyzerPass {
public:
    AnalyzerPass(db::Connection& connection, AnalysisStep& step, AnalyzerSettings settings);

    void setObserver(PassObserver observer) { m_observer = std::move(observer); }
    // How a message file is deleted once stored (QFile::remove by default).
    void setFileRemover(std::function<bool(const QString& path)> remover) {
        m_remove = std::move(remover);
    }

    // Throws IoError when an export file cannot be read or written.
    PassSummary run();

private:
    enum class FileFate { Done, PassStopped };
    FileFate handleFile(const QString& name, PassSummary& summary);
    // The same inside the open group, or after it, once it failed, one by one.
    FileFate handleInGroup(const QString& name, PassSummary& summary);
    // Commits the open group and deletes its files.
    FileFate closeGroup(PassSummary& summary);
    // Takes the files of a rolled-back group again, each in its own transaction.
    FileFate storeOneByOne(const std::vector<MessageGroup::File>& files, PassSummary& summary);
    // What a stored file leaves in the summary, and its deletion.
    void finishStored(const QString& path, const AnalysisOutcome& outcome, PassSummary& summary);
    // Analyses the text and stores all it holds, with the file's record in
    // the ledger, or nothing.
    AnalysisOutcome analyseAndStore(const MessageFile& message, const db::ProcessedFile& file);
    void deleteStoredFile(const QString& path, PassSummary& summary);
    void reject(const QString& name, const QString& reason, PassSummary& summary);
    // The result memo shown as the analysis left it, then the file rejected.
    void rejectAnalysed(const QString& name, const QString& reason, PassSummary& summary);
    // Shows the result memo; rejects the file when its marker stands only in
    // another letter case (true).
    bool memoShownAndRejectedForItsCase(const QString& name, const AnalysisOutcome& outcome,
                                        PassSummary& summary);
    void problem(const QString& text, PassSummary& summary);
    void tellMessageList(const MessageFolder& folder);
    void tellChanges(const MessageFolder& folder, const MessageFolder::Changes& changes);

    db::Connection& m_connection;
    AnalysisStep& m_step;
    AnalyzerSettings m_settings;
    PassObserver m_observer;
    std::function<bool(const QString&)> m_remove;
    bool m_ledger = false;
    MessageGroup m_group;
};

} // namespace tplus::analyzer
