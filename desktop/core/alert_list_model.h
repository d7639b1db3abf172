#pragma once

#include "connection.h"
#include "leak_alerts.h"

#include <QAbstractTableModel>
#include <QList>

namespace tplus::desktop {

// The leak alerts that went out, newest first: when, which logger, and
// where each went (the SMS numbers once their outbox file was in place, the
// addresses once the server took the e-mail).
class AlertListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Logger, SentTo, ColumnCount };

    explicit AlertListModel(QObject* parent = nullptr);

    // Reads the alerts of the database; a database without the table
    // (not upgraded) shows none. Throws DatabaseError.
    void refill(db::Connection& database);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // "SMS +346... at 08:01; mail crew@... at 08:01"
    static QString sentTo(const db::LeakAlert& alert);

private:
    QList<db::LeakAlert> m_alerts;
};

} // namespace tplus::desktop
