#pragma once

#include "analysis_step.h"
#include "analyzer_settings.h"
#include "logger_exports.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace tplus::analyzer {

// What the window mirrors while the pass runs.
struct PassObserver {
    std::function<void(const QString&)> codeField;
    std::function<void(const QStringList&)> messageList;
    std::function<void(const QStringList&)> resultMemo;
    std::function<void(const QStringList&)> exportMemo;
};

struct PassSummary {
    QStringList analysed; // message file names, in the order taken
    QStringList rejected; // moved into the "rejected" folder
    QStringList problems; // every line written to standard error
    int readingsStored = 0;
    ExportSummary exports;
};

// The one line a pass leaves in the log: "3 files: 5 readings stored, 1 file
// rejected".
QString passSummaryLine(const PassSummary& summary);

inline const char* const kMessageFilePattern = "*.vesk";
inline const char* const kRejectedFolder = "rejected";

// The message files of the program directory, sorted by name.
QStringList messageFileNames();

// One pass over the message files and the export step. Each file is read,
// analysed and deleted, followed by a 3000 ms pause. A file whose analysis
// raises an error, or whose marker stands only in another letter case, is
// moved into the "rejected" folder instead, with the reason on standard
// error, and the pass goes on with the next file.
class AnalyzerPass {
public:
    AnalyzerPass(db::Connection& connection, AnalysisStep& step, AnalyzerSettings settings);

    void setObserver(PassObserver observer) { m_observer = std::move(observer); }

    // Throws IoError when an export file cannot be read or written.
    PassSummary run();

private:
    void handleFile(const QString& name, PassSummary& summary);
    void reject(const QString& name, const QString& reason, PassSummary& summary);
    void problem(const QString& text, PassSummary& summary);
    QStringList refreshMessageList();

    db::Connection& m_connection;
    AnalysisStep& m_step;
    AnalyzerSettings m_settings;
    PassObserver m_observer;
};

} // namespace tplus::analyzer
