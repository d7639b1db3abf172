#pragma once

#include <QString>

namespace tplus {

// Whether a name taken from outside (a server listing, an operator's typing)
// names a file of one folder only: not empty, no "/" or "\", not "." or
// "..", no ".." inside, no control characters.
bool isPlainFileName(const QString& name);

// The name with every control character shown as U+FFFD, for messages.
QString printableFileName(const QString& name);

// The operator's message for a name that is not a plain file name.
QString notPlainFileNameText(const QString& name);

} // namespace tplus
