#include "alert_list_model.h"

namespace tplus::desktop {

namespace {

QString shown(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

AlertListModel::AlertListModel(QObject* parent) : QAbstractTableModel(parent) {}

void AlertListModel::refill(db::Connection& database) {
    QList<db::LeakAlert> alerts;
    if (database.hasTable(QString::fromLatin1(db::kLeakAlertsTable)))
        alerts = db::sentAlerts(database);
    beginResetModel();
    m_alerts = alerts;
    endResetModel();
}

int AlertListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_alerts.size());
}

int AlertListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString AlertListModel::sentTo(const db::LeakAlert& a) {
    QStringList parts;
    if (a.smsQueuedAt.isValid())
        parts << QStringLiteral("SMS %1 at %2")
                     .arg(a.sms.join(QStringLiteral(", ")), shown(a.smsQueuedAt));
    if (a.mailSentAt.isValid())
        parts << QStringLiteral("mail %1 at %2")
                     .arg(a.mail.join(QStringLiteral(", ")), shown(a.mailSentAt));
    else if (!a.mail.isEmpty())
        parts << QStringLiteral("mail waiting");
    return parts.join(QStringLiteral("; "));
}

QVariant AlertListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_alerts.size())
        return {};
    const db::LeakAlert& a = m_alerts.at(index.row());
    switch (index.column()) {
    case Time:
        return shown(a.raisedAt);
    case Logger:
        return QStringLiteral("%1 (serial %2)").arg(a.reference).arg(a.serial);
    case SentTo:
        return sentTo(a);
    default:
        return {};
    }
}

QVariant AlertListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    switch (section) {
    case Time:
        return QStringLiteral("Time");
    case Logger:
        return QStringLiteral("Logger");
    case SentTo:
        return QStringLiteral("Sent to");
    default:
        return {};
    }
}

} // namespace tplus::desktop
