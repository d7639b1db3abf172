#pragma once

#include "connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tplus::db {

// A logger row as the editor shows it.
struct LoggerRecord {
    QVariant serial; // nserie; null for none
    QString reference;
    QString longitude; // coordx
    QString latitude;  // coordy
    QString location;  // ubicacion
};

// The logger editor's statements on Tarvolin and the readings that follow a
// logger. Each change runs in one transaction: a rename with its readings, a
// removal with its readings. Throws DatabaseError naming what failed;
// nothing of the change stays then.
class LoggerEditStore {
public:
    explicit LoggerEditStore(Connection& connection) : m_connection(connection) {}

    // Every reference, in the order the table gives them.
    QStringList references();
    // The first logger whose reference matches without regard to case, with
    // its row key; none when there is no such logger.
    std::optional<std::pair<LoggerRecord, QVariant>> load(const QString& reference);
    // Rewrites the row of key `n` and moves the readings of the old reference
    // to the new serial and reference. False when the row is gone (another
    // program removed it): nothing is changed then.
    bool modify(const QVariant& n, const LoggerRecord& record, const QString& oldReference);
    void insert(const LoggerRecord& record);
    // The reference of a logger that has this serial, other than the row of
    // key `n` (null: any row); none when the serial is free.
    std::optional<QString> serialOwner(const QVariant& serial, const QVariant& n);
    // Removes the row of key `n` and every reading of its reference.
    void remove(const QVariant& n, const QString& reference);

private:
    Connection& m_connection;
};

} // namespace tplus::db
