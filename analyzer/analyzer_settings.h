#pragma once

#include <QString>
#include <QStringList>

namespace tplus::analyzer {

// What "vesk.ini" says, by line position: line 2 the export mode, line 4 the
// export directory (lines 1 and 3 are read and overwritten).
struct AnalyzerSettings {
    QString exportMode;
    QString exportDirectory;

    bool exportsCsv() const;
    bool exportsImportFiles() const;
};

inline const char* const kSettingsFileName = "vesk.ini";

// Throws IoError naming the file when it is missing or unreadable.
AnalyzerSettings readAnalyzerSettings(const QString& path);

// vesk --check: what vesk.ini lacks, each problem naming the file, the line,
// the value and what the line expects.
QStringList analyzerSettingsProblems(const QString& path);

} // namespace tplus::analyzer
