#pragma once

#include "connection.h"
#include "latest_values.h"
#include "transaction.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace tplus::db {

// The rows of one patrol line, stored in one transaction: a failure of the
// database itself (busy, disk full, connection lost) leaves nothing of the
// line and throws DatabaseError. A statement refused for its values is
// skipped alone, as the import has always done, and its reason returned.
class PatrolLineStore {
public:
    struct StoredLogger {
        bool found = false;
        QString reference;
        std::optional<int> day; // none when the logger has no reading yet
    };
    struct Position {
        QString longitude; // coordx
        QString latitude;  // coordy
    };
    // A refusal for the data: empty when the statement went through.
    using Refused = std::optional<QString>;

    explicit PatrolLineStore(Connection& connection);

    StoredLogger findLogger(qint64 serial);
    // A new patrol logger (report days 127), without a reading or with its
    // first one; the date is as the file writes it.
    Refused insertLogger(qint64 serial, const QString& reference, const Position& position);
    Refused insertLogger(qint64 serial, const QString& reference, const Position& position,
                         qint64 status, qint64 level, qint64 spread, const QString& date);
    // A stored logger's latest values follow the line's first reading by the
    // one rule; false when the rule kept them.
    bool followFirstReading(qint64 serial, const StoredLogger& stored,
                            const ReadingValues& reading);
    Refused insertReading(qint64 serial, const QString& reference, int storageDay, qint64 status,
                          qint64 level, qint64 spread, const QString& date);

    void commit() { m_transaction.commit(); }

private:
    Refused run(const QString& sql, const QVariantList& params);

    Connection& m_connection;
    Transaction m_transaction;
};

} // namespace tplus::db
