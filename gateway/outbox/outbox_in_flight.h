#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tplus::gateway {

// The outbox line whose text the modem has been given and has not yet
// confirmed, kept in a file of the outbox folder: a gateway stopped in
// between (a crash, a kill, a power cut) finds it at its next send and never
// sends it again. Its name begins with "." so that it is never sent itself.
class OutboxInFlight {
public:
    static constexpr const char* kFileName = ".in-flight";

    explicit OutboxInFlight(const QString& outboxFolder);

    // Throws IoError when the record cannot be written whole.
    void record(const QByteArray& key) const;
    // The recorded key, if any.
    std::optional<QByteArray> recorded() const;
    // Forgets the record when it holds this key (any key when empty).
    void clear(const QByteArray& key = {}) const;

private:
    QString m_path;
};

} // namespace tplus::gateway
