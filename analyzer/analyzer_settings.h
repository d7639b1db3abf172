#pragma once

#include <QString>
#include <QStringList>

namespace tplus::analyzer {

// A backlog's message files are committed in groups: a group closes after
// this many files or this many milliseconds since its first one, whichever
// comes first, and before any pause that would keep it open longer.
inline constexpr int kDefaultGroupFiles = 100;
inline constexpr int kDefaultGroupMilliseconds = 250;
inline constexpr int kMaxGroupFiles = 10000;
inline constexpr int kMaxGroupMilliseconds = 10000;

// What "vesk.ini" says, by line position: line 2 the export mode, line 4 the
// export directory (lines 1 and 3 are read and overwritten), lines 5 and 6
// the files and milliseconds a group of message files may take (empty: the
// defaults).
struct AnalyzerSettings {
    QString exportMode;
    QString exportDirectory;
    int groupFiles = kDefaultGroupFiles;
    int groupMilliseconds = kDefaultGroupMilliseconds;
    // Each line the file holds that is not what it expects, naming the file,
    // the line, the value, the expectation and what is done instead; the
    // same at a start and for "vesk --check".
    QStringList problems = {};

    bool exportsCsv() const;
    bool exportsImportFiles() const;
};

inline const char* const kSettingsFileName = "vesk.ini";

// Throws IoError naming the file and the system's reason when it is missing
// or unreadable.
AnalyzerSettings readAnalyzerSettings(const QString& path);

// vesk --check: the problems of vesk.ini, or why it cannot be read.
QStringList analyzerSettingsProblems(const QString& path);

} // namespace tplus::analyzer
