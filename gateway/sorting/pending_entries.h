#pragma once

#include "listing_entries.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tplus::gateway {

// "pendientes.txt": the entries a stopped sorting pass could not sort,
// sorted first by the next pass. Two lines per entry, header and text, each
// escaped so that it comes back byte for byte. An entry the next pass has
// sorted is replaced, in the same rewrite that records its staged files
// (staged_file.h), by one line beginning with a TAB (which no escaped line
// does) that names them: a kill while the kept entries are sorted leaves
// each one sorted once, its files made visible by the next load.
class PendingEntries {
public:
    explicit PendingEntries(QString path);

    // Reads the file, making visible the files of the entries recorded as
    // sorted; a missing file holds none. Throws IoError.
    void load();
    bool exists() const { return m_exists; }
    // The entries still to sort (marked kept).
    QList<ListingEntry> unsorted() const;
    // Records this kept entry as sorted into these staged files, at once.
    void markSorted(const ListingEntry& entry, const QStringList& staged);
    // Keeps these entries for the next pass, beside the records of those
    // this pass sorted, whose files may still be staged. Throws IoError.
    void keep(const QList<ListingEntry>& entries);
    // Drops the file: every kept entry is sorted and its files visible.
    bool remove();

private:
    struct Item {
        ListingEntry entry;
        bool sorted = false;
        QStringList staged;
    };
    void save() const;

    QString m_path;
    QList<Item> m_items;
    bool m_exists = false;
};

} // namespace tplus::gateway
