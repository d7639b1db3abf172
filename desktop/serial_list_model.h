#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace tplus::desktop {

// The serial list: logger references in the order added until the first
// sort; once sorted (ignoring case) it stays sorted for the rest of the run,
// and every later item goes to its sorted place.
class SerialListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void clear();
    void add(const QString& reference);
    void addAll(const QStringList& references);
    // Sorts now and from now on.
    void sortFromNowOn();

    bool isSorted() const { return m_sorted; }
    const QStringList& items() const { return m_items; }
    int count() const { return static_cast<int>(m_items.size()); }

private:
    QStringList m_items;
    bool m_sorted = false;
};

} // namespace tplus::desktop
