#include "pending_entries.h"

#include "ansi_text_file.h"
#include "escaped_line.h"
#include "staged_file.h"

#include <QFile>
#include <QFileInfo>

namespace tplus::gateway {

PendingEntries::PendingEntries(QString path) : m_path(std::move(path)) {}

void PendingEntries::load() {
    m_items.clear();
    m_exists = QFileInfo::exists(m_path);
    if (!m_exists)
        return;
    const QList<QByteArray> lines = readRawLines(m_path);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Item item;
        if (lines.at(i).startsWith('\t')) {
            item.sorted = true;
            for (const QByteArray& field : lines.at(i).mid(1).split('\t'))
                if (!field.isEmpty()) {
                    const QString path = QFile::decodeName(unescapeLine(field));
                    publishStaged(path);
                    item.staged << path;
                }
        } else {
            item.entry.header = unescapeLine(lines.at(i));
            item.entry.text = i + 1 < lines.size() ? unescapeLine(lines.at(++i)) : QByteArray();
            item.entry.unread = item.entry.header.contains("REC UN");
            item.entry.kept = true;
        }
        m_items.append(item);
    }
}

QList<ListingEntry> PendingEntries::unsorted() const {
    QList<ListingEntry> entries;
    for (const Item& item : m_items)
        if (!item.sorted)
            entries.append(item.entry);
    return entries;
}

void PendingEntries::markSorted(const ListingEntry& entry, const QStringList& staged) {
    // The first of these lines not yet sorted: two alike are two.
    for (Item& item : m_items) {
        if (item.sorted || item.entry.header != entry.header || item.entry.text != entry.text)
            continue;
        item.sorted = true;
        item.staged = staged;
        save();
        return;
    }
}

void PendingEntries::keep(const QList<ListingEntry>& entries) {
    QList<Item> items;
    for (const Item& item : m_items)
        if (item.sorted)
            items.append(item);
    for (const ListingEntry& entry : entries) {
        Item item;
        item.entry = entry;
        item.entry.kept = true;
        items.append(item);
    }
    m_items = items;
    save();
    m_exists = true;
}

bool PendingEntries::remove() {
    m_items.clear();
    if (!m_exists)
        return true;
    m_exists = false;
    return QFile::remove(m_path);
}

void PendingEntries::save() const {
    QList<QByteArray> lines;
    for (const Item& item : m_items) {
        if (item.sorted) {
            QByteArray line = "\t";
            for (const QString& path : item.staged)
                if (isStaged(path))
                    line += escapeLine(QFile::encodeName(path)) + '\t';
            lines << line;
        } else {
            lines << escapeLine(item.entry.header) << escapeLine(item.entry.text);
        }
    }
    writeRawLines(m_path, lines);
}

} // namespace tplus::gateway
