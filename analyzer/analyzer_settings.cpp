#include "analyzer_settings.h"

#include "io_error.h"
#include "line_settings.h"
#include "program_directory_check.h"
#include "settings_check.h"

#include <QDir>
#include <QFileInfo>

namespace tplus::analyzer {

namespace {

// A whole number from 1 to max, or the fallback with the reason kept.
int boundedLine(const LineSettings& lines, int number, int max, int fallback, const char* what,
                QStringList& problems) {
    const QString text = lines.line(number);
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok && value >= 1 && value <= max)
        return value;
    problems << settingsProblem(lines.path(), number, text.left(40),
                                QStringLiteral("expected a whole number from 1 to %1 (%2); the "
                                               "default %3 is taken")
                                    .arg(max)
                                    .arg(QLatin1String(what))
                                    .arg(fallback));
    return fallback;
}

} // namespace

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
        const QString why = requiredFileProblem(path, QStringLiteral("the settings file"));
        throw IoError(QStringLiteral("%1; the pass runs without an export")
                          .arg(why.isEmpty() ? error.text() : why));
    }
    AnalyzerSettings settings;
    settings.exportMode = lines.line(2);
    settings.exportDirectory = lines.line(4);
    static const QStringList kModes{"0", "1", "2", ""};
    if (!kModes.contains(settings.exportMode))
        settings.problems << settingsProblem(
            path, 2, settings.exportMode,
            QStringLiteral("expected the export mode \"0\", \"1\" or \"2\", or an empty line "
                           "for no export; read as no export"));
    const QString folder = settings.exportDirectory;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) &&
        QFileInfo(QDir(QFileInfo(path).path()), folder).isDir())
        settings.problems << settingsProblem(
            path, 4, folder,
            QStringLiteral("expected \"/\" at the end of the folder: every export file's name "
                           "begins with this text, so the exports go beside the folder"));
    settings.groupFiles = boundedLine(lines, 5, kMaxGroupFiles, kDefaultGroupFiles,
                                      "the files of a group", settings.problems);
    settings.groupMilliseconds =
        boundedLine(lines, 6, kMaxGroupMilliseconds, kDefaultGroupMilliseconds,
                    "the milliseconds a group may take", settings.problems);
    return settings;
}

QStringList analyzerSettingsProblems(const QString& path) {
    try {
        return readAnalyzerSettings(path).problems;
    } catch (const IoError& error) {
        return {error.text()};
    }
}

} // namespace tplus::analyzer
