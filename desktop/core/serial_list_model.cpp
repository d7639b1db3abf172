#include "serial_list_model.h"

#include <algorithm>
#include <utility>

namespace tplus::desktop {

namespace {

using Entry = db::TextList::Entry;

// QString::compare without regard to case, with plain ASCII compared here
// (the references mostly are): no fold of a whole text per comparison.
int compareIgnoringCase(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80)
            return a.sliced(i).compare(b.sliced(i), Qt::CaseInsensitive);
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Entries of one list in the order of lessIgnoringCase.
struct LessIgnoringCase {
    const db::TextList& list;
    bool operator()(Entry a, Entry b) const {
        return compareIgnoringCase(list.view(a), list.view(b)) < 0;
    }
};

} // namespace

int SerialListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant SerialListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count() || index.column() != 0)
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_items.at(index.row()).toString();
    return QVariant();
}

void SerialListModel::clear() {
    m_rest = {};
    ++m_restNumber; // a part of the dropped rest being read never comes back
    if (m_items.isEmpty())
        return;
    beginResetModel();
    m_items.clear();
    endResetModel();
}

void SerialListModel::add(const QString& reference) {
    takeRest();
    std::vector<Entry>& entries = m_items.entries();
    const Entry entry = m_items.store(reference);
    auto at = entries.end();
    if (m_sorted)
        at = std::upper_bound(entries.begin(), entries.end(), entry, LessIgnoringCase{m_items});
    const int row = static_cast<int>(at - entries.begin());
    beginInsertRows(QModelIndex(), row, row);
    entries.insert(at, entry);
    endInsertRows();
}

void SerialListModel::addAll(db::TextList references) {
    takeRest();
    insertAll(std::move(references));
}

void SerialListModel::insertAll(db::TextList references) {
    if (references.isEmpty())
        return;
    const LessIgnoringCase lessNew{references};
    const bool inOrder = !m_sorted || std::is_sorted(references.entries().begin(),
                                                     references.entries().end(), lessNew);
    // After the last item, in order (the rest of a fill): told as rows added
    // at the end, so that the view keeps its place.
    if (!m_items.isEmpty() && inOrder &&
        (!m_sorted || compareIgnoringCase(references.at(0), m_items.last()) >= 0)) {
        const int first = count();
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(references.size()) - 1);
        m_items.append(references);
        endInsertRows();
        return;
    }
    // One reset for the whole fill: a view told row by row lays out every row.
    beginResetModel();
    // As one add() each: equal items keep their order, new ones after old.
    const auto old = static_cast<std::ptrdiff_t>(m_items.size());
    if (m_items.isEmpty())
        m_items = std::move(references);
    else
        m_items.append(references);
    std::vector<Entry>& entries = m_items.entries();
    const LessIgnoringCase less{m_items};
    // The statements mostly give them in order already.
    if (m_sorted && !inOrder)
        std::stable_sort(entries.begin() + old, entries.end(), less);
    if (m_sorted)
        std::inplace_merge(entries.begin(), entries.begin() + old, entries.end(), less);
    endResetModel();
}

void SerialListModel::takeRest() {
    if (!m_rest)
        return;
    // Every part read, then told the view at once: each insert costs the view
    // a layout of the whole list.
    const Rest rest = std::exchange(m_rest, {});
    db::TextList more;
    while (!rest(more)) {
    }
    m_takingRest = true;
    insertAll(std::move(more));
    m_takingRest = false;
}

bool SerialListModel::takeRestPartOf(int number) {
    if (number != m_restNumber || !m_rest)
        return false;
    insertRestPart();
    return hasRest();
}

void SerialListModel::insertRestPart() {
    db::TextList more;
    // Put aside while its rows go in: whatever they set off meets no rest
    // half read, and a fill made meanwhile keeps its own.
    Rest rest = std::exchange(m_rest, {});
    const int number = m_restNumber;
    const bool end = rest(more);
    m_takingRest = true;
    insertAll(std::move(more));
    m_takingRest = false;
    if (!end && number == m_restNumber)
        m_rest = std::move(rest);
}

bool SerialListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && hasRest();
}

void SerialListModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        takeRest();
}

void SerialListModel::sortFromNowOn() {
    takeRest();
    if (m_sorted)
        return; // every item since the first sort went to its sorted place
    m_sorted = true;
    beginResetModel();
    std::stable_sort(m_items.entries().begin(), m_items.entries().end(), LessIgnoringCase{m_items});
    endResetModel();
}

} // namespace tplus::desktop
