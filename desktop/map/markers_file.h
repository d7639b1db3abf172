#pragma once

#include "connection.h"

#include <QString>
#include <QStringList>

namespace tplus::desktop {

inline const char* const kMarkersFileName = "example.xml";

// Text for an XML attribute value: & < > and " escaped, tab and line breaks
// as character references, the control characters XML 1.0 cannot carry
// replaced by U+FFFD (written '?' in the code page); nothing else changed.
QString xmlAttributeText(const QString& value);

// The lines of the markers file for the loggers of the serial list: the
// frame lines, first every logger without position (both coordinates '0'),
// then every logger with one (both other than '0'), each group in list
// order; a logger with exactly one coordinate '0' has no marker. Throws
// db::DatabaseError when a lookup is refused.
QStringList markerLines(db::Connection& connection, const QStringList& references);

// Writes the lines in the single-byte code page, CR LF after each, replacing
// the file. Throws IoError when it cannot.
void writeMarkersFile(const QString& path, const QStringList& lines);

} // namespace tplus::desktop
