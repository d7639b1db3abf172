#pragma once

#include "connection.h"

#include <QByteArray>
#include <QString>

namespace tplus::db {

// What makes a message file the same file again: the size and a hash of its
// content, whatever its name (a gateway stopped between writing a file and
// noting it sorts the SMS again into a file of another name). Two SMS never
// share a content: their header lines differ. The name is kept for people.
struct ProcessedFile {
    QString name;
    qint64 size = 0;
    QString contentHash; // SHA-256, hexadecimal
};
// content: the file's identity bytes (see messageIdentity in the analyzer).
ProcessedFile processedFileOf(const QString& name, const QByteArray& content);

// The ledger of the message files whose rows are stored.
bool hasProcessedFilesLedger(Connection& connection);
bool isProcessed(Connection& connection, const ProcessedFile& file);
// Records the file; call it in the transaction of the file's rows. Throws
// DatabaseError when refused.
void recordProcessed(Connection& connection, const ProcessedFile& file, int storedDay);

} // namespace tplus::db
