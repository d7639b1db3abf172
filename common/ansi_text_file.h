#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tplus {

// 8-bit Windows-1252 text, the code page of every text file the suite reads
// and writes. Characters outside it become '?'.
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

// Refuses (IoError "Cannot create file ...") a name that is a symbolic link
// or anything but a regular file. The program directory is shared with a
// group: a write must never land where a link planted there points.
void refuseUnsafeWriteTarget(const QString& path);

// Writes the lines whole (through a temporary file and a rename), CR LF after
// every line. Throws IoError with cannotCreateFileText() when it cannot.
void writeAnsiLines(const QString& path, const QStringList& lines);
// Same, with lines that are already bytes (kept exactly as received).
void writeRawLines(const QString& path, const QList<QByteArray>& lines);
// Any content, whole or not at all, on the disk before it takes the name;
// never through a symbolic link (refuseUnsafeWriteTarget).
void writeWholeFile(const QString& path, const QByteArray& content);

// Reads a text file as lines (CR LF, LF or CR ends a line). Throws IoError
// "File not found" when the file is missing or cannot be opened.
QStringList readAnsiLines(const QString& path);
QList<QByteArray> readRawLines(const QString& path);
// The same from bytes already read.
QStringList ansiLines(const QByteArray& content);

} // namespace tplus
