#pragma once

#include "listing_entries.h"

#include <QList>
#include <QString>

namespace tplus::gateway {

// "pendientes.txt": the entries a stopped sorting pass could not sort,
// sorted first by the next pass. Two lines per entry, header and text, each
// escaped so that it comes back byte for byte.
void writePendingEntries(const QString& path, const QList<ListingEntry>& entries);
// The kept entries (marked kept); a missing file gives none. Throws IoError.
QList<ListingEntry> readPendingEntries(const QString& path);

} // namespace tplus::gateway
