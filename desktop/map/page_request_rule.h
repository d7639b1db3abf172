#pragma once

#include "page_settings.h"

#include <QStringList>
#include <QUrl>

namespace tplus::desktop {

// Whether a page may make a request: its own pages and the chart images of
// our schemes, and from the network only the images of the tile address
// (and of a chart address on the network, when "charts" names one). Nothing
// else leaves the machine and no local file is read.
bool pageRequestAllowed(const QUrl& url, bool isImage, const PageSettings& settings);

// The addresses the browser engine may reach without its proxy, as proxy
// bypass rules "scheme://host:port": the tile server's and a chart server's on
// the network. A host that is not a plain name or address is left out.
QStringList pageDirectServers(const PageSettings& settings);

// Whether the address is one the tile template "…/{z}/{x}/{y}.png" makes.
bool isTileAddress(const QUrl& url, const QString& tileTemplate);

} // namespace tplus::desktop
