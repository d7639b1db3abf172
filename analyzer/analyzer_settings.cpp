#include "analyzer_settings.h"

#include "io_error.h"
#include "line_settings.h"

#include <QDir>

namespace tplus::analyzer {

bool AnalyzerSettings::exportsCsv() const {
    return exportMode == QLatin1String("0") || exportMode == QLatin1String("1");
}

bool AnalyzerSettings::exportsImportFiles() const {
    return exportMode == QLatin1String("2");
}

AnalyzerSettings readAnalyzerSettings(const QString& path) {
    LineSettings lines;
    try {
        lines = LineSettings::load(path);
    } catch (const IoError& error) {
        throw IoError(QStringLiteral("Cannot read the settings file \"%1\": %2")
                          .arg(QDir::toNativeSeparators(path), error.text()));
    }
    AnalyzerSettings settings;
    settings.exportMode = lines.line(2);
    settings.exportDirectory = lines.line(4);
    return settings;
}

} // namespace tplus::analyzer
