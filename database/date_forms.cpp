#include "date_forms.h"

#include "day_count.h"

#include <QRegularExpression>

namespace tplus::db {

std::optional<QDate> parseDateForm(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{1,4})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int day = m.captured(1).toInt();
    const int month = m.captured(3).toInt();
    const QString yearText = m.captured(4);
    int year = yearText.toInt();
    if (yearText.size() <= 2)
        year += 2000;
    else if (yearText.size() == 3)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<int> parseDateFormToDayNumber(const QString& text) {
    const std::optional<QDate> date = parseDateForm(text);
    if (!date)
        return std::nullopt;
    return toDayNumber(*date);
}

QVariant dateParam(const QString& text) {
    return QVariant::fromValue(DateText{text});
}

QVariant dayParam(int dayNumber) {
    return QVariant(dayNumber);
}

} // namespace tplus::db
