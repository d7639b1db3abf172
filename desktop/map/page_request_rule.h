#pragma once

#include "page_settings.h"

#include <QUrl>

namespace tplus::desktop {

// Whether a page may make a request: its own pages and the chart images of
// our schemes, and from the network only the images of the tile address
// (and of a chart address on the network, when "charts" names one). Nothing
// else leaves the machine and no local file is read.
bool pageRequestAllowed(const QUrl& url, bool isImage, const PageSettings& settings);

// Whether the address is one the tile template "…/{z}/{x}/{y}.png" makes.
bool isTileAddress(const QUrl& url, const QString& tileTemplate);

} // namespace tplus::desktop
