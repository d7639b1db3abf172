#pragma once

#include "text_list.h"

#include <QAbstractListModel>
#include <QStringList>

#include <functional>

namespace tplus::desktop {

// The serial list: logger references in alphabetical order without regard
// to case, as references are matched everywhere; every item goes to its
// sorted place, whatever order a statement gave. The references are kept
// in one compact list, each made a text only when the view asks for it.
class SerialListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void clear();
    void add(const QString& reference);
    void addAll(db::TextList references);
    // Sorts now and from now on (the list is sorted from the start).
    void sortFromNowOn();

    // A fill shown a screen first: the rest of its references, read a part
    // at a time by takeRestPartOf(), or all that is left when the view asks
    // for more rows or takeRest() is called. clear() drops it; every other
    // change takes it first. A call reads the next part into into, true once
    // it has read the last.
    using Rest = std::function<bool(db::TextList& into)>;
    void setRest(Rest rest) {
        m_rest = std::move(rest);
        ++m_restNumber;
    }
    bool hasRest() const { return static_cast<bool>(m_rest); }
    void takeRest();
    // Which rest is to come: a later takeRestOf() takes it only while it is
    // still that one, not the rest of a fill made since.
    int restNumber() const { return m_restNumber; }
    void takeRestOf(int number) {
        if (number == m_restNumber)
            takeRest();
    }
    // The next part of that rest; true while more of it is to come.
    bool takeRestPartOf(int number);
    // While the rest goes in: its rows are no new fill.
    bool takingRest() const { return m_takingRest; }
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    bool isSorted() const { return m_sorted; }
    // Every reference, the rest of a fill taken first.
    QStringList items() {
        takeRest();
        return m_items.toStringList();
    }
    int count() const { return static_cast<int>(m_items.size()); }

private:
    void insertAll(db::TextList references);
    void insertRestPart();

    db::TextList m_items;
    bool m_sorted = true;
    Rest m_rest;
    int m_restNumber = 0;
    bool m_takingRest = false;
};

} // namespace tplus::desktop
