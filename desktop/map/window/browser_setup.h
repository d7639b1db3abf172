#pragma once

#include <QByteArray>

class QWebEngineProfile;

namespace tplus::desktop {

// The scheme of the chart images the desktop manager draws itself.
inline const char* const kChartScheme = "tpluschart";

// Said once on standard error, by the profile step, when the program runs as
// root (and so without the browser's sandbox).
inline const char* const kRootSandboxNotice =
    "running as root: the browser's sandbox is switched off; run tarvolin as an ordinary user";

// Before the application object: the chart and page schemes, the shared
// graphics context the browser needs, and (as root only, where the browser
// refuses to start otherwise) the browser without its sandbox.
void prepareBrowserEngine();

// After the application object and before the browser's first use: the
// default profile serves the pages and the chart images and blocks every
// other request but the map's tiles; the engine reaches nothing but the tile
// and chart servers "pages.ini" names at that time.
void prepareBrowserProfile(QWebEngineProfile* profile = nullptr);

} // namespace tplus::desktop
