#pragma once

#include <QPixmap>
#include <QSize>

namespace tplus::desktop {

// The Kelvaron logo, drawn rather than shipped as an image file.
QPixmap kelvaronLogo(const QSize& size);

} // namespace tplus::desktop
