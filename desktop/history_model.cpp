#include "history_model.h"

namespace tplus::desktop {

const QStringList& HistoryModel::header() {
    static const QStringList names{QStringLiteral("Date"), QStringLiteral("Level"),
                                   QStringLiteral("Spread"), QStringLiteral("Status")};
    return names;
}

QString HistoryModel::statusText(const QString& estado) {
    return estado == QLatin1String("0") ? QStringLiteral("Not Leak") : QStringLiteral("Leak");
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= 4)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_rows[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
    return QVariant();
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal && section >= 0 && section < 4)
        return header().at(section);
    return QVariant();
}

void HistoryModel::load(db::Connection& connection, const QString& reference) {
    db::Query q = connection.query(
        QStringLiteral("SELECT distinct fecha,nivel,dispersion,estado FROM Recepcion_tplus "
                       "where referencia_gis = ? order by fecha desc"),
        {reference});
    std::vector<Row> rows;
    for (; !q.eof(); q.next())
        rows.push_back({q.asDateText(0), q.asText(1), q.asText(2), statusText(q.asText(3))});
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void HistoryModel::clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

} // namespace tplus::desktop
