#include "short_date.h"

#include <QRegularExpression>

namespace tplus {

QString shortDateText(const QDate& date, const RegionalSettings& settings) {
    return date.toString(settings.shortDateFormat);
}

QString longTimeText(const QTime& time, const RegionalSettings& settings) {
    return time.toString(settings.longTimeFormat);
}

QDate parseShortDate(const QString& text, const RegionalSettings& settings) {
    const QString& format = settings.shortDateFormat;
    const QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed, format);
    // A two-digit year belongs to the 2000s, as everywhere in the suite.
    const bool twoDigitYear = !format.contains(QLatin1String("yyyy"));
    if (date.isValid() && twoDigitYear && date.year() < 2000)
        date = date.addYears(100);
    // Qt reads "yy" as 19yy, and 29 February is no day of 1900 as it is of
    // 2000: read such a text again with the year written out.
    static const QRegularExpression trailingYear(QStringLiteral("(?<![0-9])([0-9]{2})$"));
    if (!date.isValid() && twoDigitYear && format.endsWith(QLatin1String("yy"))) {
        const QRegularExpressionMatch year = trailingYear.match(trimmed);
        if (year.hasMatch()) {
            QString fullYearFormat = format;
            fullYearFormat.append(QLatin1String("yy"));
            date = QDate::fromString(
                QString(trimmed).insert(year.capturedStart(1), QLatin1String("20")),
                fullYearFormat);
        }
    }
    return date;
}

} // namespace tplus
