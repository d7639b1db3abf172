#include "processed_files.h"

#include "schema.h"
#include "statement_steps.h"

#include <QCryptographicHash>

namespace tplus::db {

ProcessedFile processedFileOf(const QString& name, const QByteArray& content) {
    return {
        name, content.size(),
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex())};
}

bool hasProcessedFilesLedger(Connection& connection) {
    return connection.hasTable(QString::fromLatin1(kProcessedFilesTable));
}

bool isProcessed(Connection& connection, const ProcessedFile& file) {
    return consultaValor(connection,
                         QStringLiteral("SELECT size FROM processed_files WHERE content_hash = ? "
                                        "AND size = ?"),
                         {file.contentHash, file.size})
        .has_value();
}

void recordProcessed(Connection& connection, const ProcessedFile& file, int storedDay) {
    ejecutaSQL(connection,
               QStringLiteral("INSERT INTO processed_files (name, size, content_hash, stored_day) "
                              "VALUES (?, ?, ?, ?)"),
               {file.name, file.size, file.contentHash, storedDay},
               QStringLiteral("Cannot record message file \"%1\" as stored").arg(file.name));
}

} // namespace tplus::db
