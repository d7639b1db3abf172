#pragma once

#include <QString>
#include <QStringList>

namespace tplus::desktop {

// "pages.ini" in the program directory: one "key=value" a line, "#" starts a
// comment. "tiles" (the map page's tile address, read by the page itself)
// and "charts" (the base address of the chart pages' image requests).
inline const char* const kPageSettingsFileName = "pages.ini";
// Served by the desktop manager itself, so the charts need no network.
inline const char* const kDefaultChartBase = "tpluschart://local";

// The online map tiles unless "tiles" says otherwise (empty: no tiles).
inline const char* const kDefaultTiles = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

struct PageSettings {
    QString chartBase = QString::fromLatin1(kDefaultChartBase);
    QString tiles = QString::fromLatin1(kDefaultTiles);
};

// The settings of the file; the defaults for what it does not say, or
// without the file.
PageSettings loadPageSettings(const QString& path);

// tarvolin --check: each line of the file that is not one of its settings.
QStringList pageSettingsProblems(const QString& path);

} // namespace tplus::desktop
