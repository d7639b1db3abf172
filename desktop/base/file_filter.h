#pragma once

#include <QString>

namespace tplus::desktop {

// "ficheros csv|*.csv" (description and pattern pairs split by "|") in the
// form file dialogs take: "ficheros csv (*.csv)"; several pairs are joined
// by ";;".
QString qtFileFilter(const QString& filter);

// The name with ".suffix" added when it has no suffix of its own.
QString withDefaultSuffix(const QString& path, const QString& suffix);

} // namespace tplus::desktop
