#include "history_model.h"

#include "logger_lists.h"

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
    std::vector<Row> rows;
    for (const db::HistoryRow& row : db::loggerHistory(connection, reference))
        rows.push_back({row[0], row[1], row[2], statusText(row[3])});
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
