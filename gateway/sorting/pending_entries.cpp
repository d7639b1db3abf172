#include "pending_entries.h"

#include "ansi_text_file.h"
#include "escaped_line.h"

#include <QFileInfo>

namespace tplus::gateway {

void writePendingEntries(const QString& path, const QList<ListingEntry>& entries) {
    QList<QByteArray> lines;
    for (const ListingEntry& entry : entries)
        lines << escapeLine(entry.header) << escapeLine(entry.text);
    writeRawLines(path, lines);
}

QList<ListingEntry> readPendingEntries(const QString& path) {
    QList<ListingEntry> entries;
    if (!QFileInfo::exists(path))
        return entries;
    const QList<QByteArray> lines = readRawLines(path);
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        ListingEntry entry;
        entry.header = unescapeLine(lines.at(i));
        entry.text = i + 1 < lines.size() ? unescapeLine(lines.at(i + 1)) : QByteArray();
        entry.unread = entry.header.contains("REC UN");
        entry.kept = true;
        entries.append(entry);
    }
    return entries;
}

} // namespace tplus::gateway
