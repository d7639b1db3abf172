#include "short_date.h"

namespace tplus {

QString shortDateText(const QDate& date, const RegionalSettings& settings) {
    return date.toString(settings.shortDateFormat);
}

QString longTimeText(const QTime& time, const RegionalSettings& settings) {
    return time.toString(settings.longTimeFormat);
}

QDate parseShortDate(const QString& text, const RegionalSettings& settings) {
    QDate date = QDate::fromString(text.trimmed(), settings.shortDateFormat);
    // A two-digit year belongs to the 2000s, as everywhere in the suite.
    if (date.isValid() && !settings.shortDateFormat.contains(QLatin1String("yyyy")) &&
        date.year() < 2000)
        date = date.addYears(100);
    return date;
}

} // namespace tplus
