#pragma once

#include <QSortFilterProxyModel>

namespace tplus::desktop {

// The history grid as shown: the readings in their own order (newest first)
// until a column is clicked, then by that column's value (dates as days,
// level and spread as numbers); leak rows in a warning colour.
class HistoryGridModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    static constexpr int kStatusColumn = 3;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool isLeakRow(int row) const;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

} // namespace tplus::desktop
