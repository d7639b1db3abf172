#include "outbox_in_flight.h"

#include "ansi_text_file.h"

#include <QDir>
#include <QFile>

namespace tplus::gateway {

OutboxInFlight::OutboxInFlight(const QString& outboxFolder)
    : m_path(QDir(outboxFolder).filePath(QString::fromLatin1(kFileName))) {}

void OutboxInFlight::record(const QByteArray& key) const {
    writeWholeFile(m_path, key);
}

std::optional<QByteArray> OutboxInFlight::recorded() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = file.readAll();
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

void OutboxInFlight::clear(const QByteArray& key) const {
    if (key.isEmpty() || recorded() == key)
        QFile::remove(m_path);
}

} // namespace tplus::gateway
