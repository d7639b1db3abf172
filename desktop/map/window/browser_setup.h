#pragma once

#include <QByteArray>

class QWebEngineProfile;

namespace tplus::desktop {

// The scheme of the chart images the desktop manager draws itself.
inline const char* const kChartScheme = "tpluschart";

// Before the application object: the chart scheme, the shared graphics
// context the browser needs, and (as root only, where the browser refuses
// to start otherwise) the browser without its sandbox.
void prepareBrowserEngine();

// After the application object: the default profile lets local pages load
// the chart images and serves them.
void prepareBrowserProfile(QWebEngineProfile* profile = nullptr);

} // namespace tplus::desktop
