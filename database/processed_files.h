#pragma once

#include "connection.h"

#include <QByteArray>
#include <QString>

namespace tplus::db {

// What makes a message file the same file again: its name, size and a hash
// of its content. Two SMS never share a content (their header lines differ).
struct ProcessedFile {
    QString name;
    qint64 size = 0;
    QString contentHash; // SHA-256, hexadecimal
};
ProcessedFile processedFileOf(const QString& name, const QByteArray& content);

// The ledger of the message files whose rows are stored.
bool hasProcessedFilesLedger(Connection& connection);
bool isProcessed(Connection& connection, const ProcessedFile& file);
// Records the file; call it in the transaction of the file's rows. Throws
// DatabaseError when refused.
void recordProcessed(Connection& connection, const ProcessedFile& file, int storedDay);

} // namespace tplus::db
