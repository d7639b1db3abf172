#include "serial_list_model.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tplus::desktop {

namespace {

bool lessIgnoringCase(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// The order of lessIgnoringCase, with each item folded once instead of on
// every comparison.
void stableSortIgnoringCase(QStringList::iterator first, QStringList::iterator last) {
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(static_cast<size_t>(last - first));
    for (auto it = first; it != last; ++it)
        keyed.emplace_back(it->toCaseFolded(), std::move(*it));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& item : keyed)
        *first++ = std::move(item.second);
}

} // namespace

int SerialListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant SerialListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count() || index.column() != 0)
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_items.at(index.row());
    return QVariant();
}

void SerialListModel::clear() {
    m_rest = {};
    if (m_items.isEmpty())
        return;
    beginResetModel();
    m_items.clear();
    endResetModel();
}

void SerialListModel::add(const QString& reference) {
    takeRest();
    int row = count();
    if (m_sorted)
        row = static_cast<int>(
            std::upper_bound(m_items.begin(), m_items.end(), reference, lessIgnoringCase) -
            m_items.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_items.insert(row, reference);
    endInsertRows();
}

void SerialListModel::addAll(const QStringList& references) {
    takeRest();
    insertAll(references);
}

void SerialListModel::insertAll(const QStringList& references) {
    if (references.isEmpty())
        return;
    // After the last item, in order (the rest of a fill): told as rows added
    // at the end, so that the view keeps its place.
    const bool atTheEnd =
        !m_items.isEmpty() &&
        (!m_sorted || (std::is_sorted(references.begin(), references.end(), lessIgnoringCase) &&
                       !lessIgnoringCase(references.first(), m_items.last())));
    if (atTheEnd) {
        const int first = count();
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(references.size()) - 1);
        m_items.append(references);
        endInsertRows();
        return;
    }
    // One reset for the whole fill: a view told row by row lays out every row.
    beginResetModel();
    if (m_sorted) {
        // As one add() each: equal items keep their order, new ones after old.
        const qsizetype old = m_items.size();
        m_items.append(references);
        // The statements mostly give them in order already.
        if (!std::is_sorted(m_items.begin() + old, m_items.end(), lessIgnoringCase))
            stableSortIgnoringCase(m_items.begin() + old, m_items.end());
        std::inplace_merge(m_items.begin(), m_items.begin() + old, m_items.end(), lessIgnoringCase);
    } else {
        m_items.append(references);
    }
    endResetModel();
}

void SerialListModel::takeRest() {
    if (!m_rest)
        return;
    const Rest rest = std::exchange(m_rest, {});
    m_takingRest = true;
    insertAll(rest());
    m_takingRest = false;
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
    stableSortIgnoringCase(m_items.begin(), m_items.end());
    endResetModel();
}

} // namespace tplus::desktop
