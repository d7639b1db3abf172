#pragma once

#include <QByteArray>

namespace tplus::gateway {

// One line of bytes that comes back exactly as it was: the backslash, CR, LF
// and TAB are written as \\, \r, \n and \t, so that a text holding a lone CR
// or LF survives a file of CR LF-ended lines and a TAB-separated record.
QByteArray escapeLine(const QByteArray& bytes);
QByteArray unescapeLine(const QByteArray& line);

} // namespace tplus::gateway
