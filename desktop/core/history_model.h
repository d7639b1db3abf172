#pragma once

#include "connection.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <vector>

namespace tplus::desktop {

// The history grid of one logger: its distinct readings, newest first,
// under the header "Date", "Level", "Spread", "Status".
class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Row = std::array<QString, 4>;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Throws db::DatabaseError when the statement is refused; the grid then
    // keeps what it showed.
    void load(db::Connection& connection, const QString& reference);
    void clear();

    const std::vector<Row>& rows() const { return m_rows; }
    static const QStringList& header();
    // "Not Leak" only for the text "0".
    static QString statusText(const QString& estado);

private:
    std::vector<Row> m_rows;
};

} // namespace tplus::desktop
