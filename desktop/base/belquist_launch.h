#pragma once

#include <QString>

namespace tplus::desktop {

// Starts "belquist.exe" with the alias as its only parameter, not waited
// for and not examined, then holds the user interface for 500 ms.
void launchBelquist(const QString& alias);

inline constexpr int kBelquistPauseMs = 500;

} // namespace tplus::desktop
