#pragma once

#include <QString>

namespace tplus::desktop {

// Whether the handheld's root folder can be opened and listed. A mount that
// does not answer holds the caller here, so call it off the window's thread.
bool rootAnswers(const QString& root);

} // namespace tplus::desktop
