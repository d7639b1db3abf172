#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace tplus::desktop {

// The serial list: logger references in alphabetical order without regard
// to case, as references are matched everywhere; every item goes to its
// sorted place, whatever order a statement gave.
class SerialListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void clear();
    void add(const QString& reference);
    void addAll(const QStringList& references);
    // Sorts now and from now on (the list is sorted from the start).
    void sortFromNowOn();

    bool isSorted() const { return m_sorted; }
    const QStringList& items() const { return m_items; }
    int count() const { return static_cast<int>(m_items.size()); }

private:
    QStringList m_items;
    bool m_sorted = true;
};

} // namespace tplus::desktop
