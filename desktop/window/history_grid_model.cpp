#include "history_grid_model.h"

#include "regional_settings.h"

#include <QBrush>
#include <QColor>
#include <QDate>

namespace tplus::desktop {

namespace {

const QColor kLeakBackground(0xFF, 0xCC, 0x80);
const QColor kLeakText(0x5D, 0x2E, 0x00);

// What a cell sorts by: the day of a date, the value of a number.
QVariant sortKey(const QModelIndex& index) {
    const QString text = index.data().toString();
    if (index.column() == 0) {
        const QDate day = QDate::fromString(text, RegionalSettings::current().shortDateFormat);
        return day.isValid() ? QVariant(day.toJulianDay()) : QVariant(text);
    }
    if (index.column() == 1 || index.column() == 2) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        return ok ? QVariant(value) : QVariant(text);
    }
    return text;
}

} // namespace

bool HistoryGridModel::isLeakRow(int row) const {
    return index(row, kStatusColumn).data().toString() == QLatin1String("Leak");
}

QVariant HistoryGridModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && (role == Qt::BackgroundRole || role == Qt::ForegroundRole) &&
        isLeakRow(index.row()))
        return QBrush(role == Qt::BackgroundRole ? kLeakBackground : kLeakText);
    return QSortFilterProxyModel::data(index, role);
}

bool HistoryGridModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = sortKey(left);
    const QVariant b = sortKey(right);
    if (a.typeId() == b.typeId() && a.typeId() != QMetaType::QString)
        return a.toLongLong() < b.toLongLong();
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive) < 0;
}

} // namespace tplus::desktop
