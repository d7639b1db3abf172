#include "page_settings.h"

#include "settings_check.h"

#include <QFile>

namespace tplus::desktop {

PageSettings loadPageSettings(const QString& path) {
    PageSettings settings;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return settings;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("charts") && !value.isEmpty()) {
            settings.chartBase = value;
            // The pages add "/chart?" themselves.
            while (settings.chartBase.endsWith(QLatin1Char('/')))
                settings.chartBase.chop(1);
        }
        if (key == QLatin1String("tiles"))
            settings.tiles = value; // the last line wins, as in the pages
    }
    return settings;
}

QStringList pageSettingsProblems(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())};
    QStringList problems;
    for (int number = 1; !file.atEnd(); ++number) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        if (!line.contains(QLatin1Char('=')) ||
            (key != QLatin1String("tiles") && key != QLatin1String("charts")))
            problems << settingsProblem(path, number, line,
                                        QStringLiteral("expected tiles=ADDRESS or charts=ADDRESS"));
    }
    return problems;
}

} // namespace tplus::desktop
