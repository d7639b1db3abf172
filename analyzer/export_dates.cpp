#include "export_dates.h"

#include "io_error.h"
#include "regional_settings.h"
#include "short_date.h"

#include <QDateTime>

namespace tplus::analyzer {

QDate parseRegionalDate(const QString& dateTimeText) {
    const RegionalSettings& settings = RegionalSettings::current();
    const QString text = dateTimeText.trimmed();
    QDate date = parseShortDate(text, settings);
    if (!date.isValid()) {
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        if (blank > 0 && QTime::fromString(text.mid(blank + 1), settings.longTimeFormat).isValid())
            date = parseShortDate(text.left(blank), settings);
    }
    if (!date.isValid())
        throw OperationError(QStringLiteral("'%1' is not a valid date").arg(dateTimeText));
    return date;
}

QString dayMonthYearText(const QDate& date) {
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString importDateText(const QDate& date, int mode) {
    const QString year = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    const QString month = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    const QString day = QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    if (mode == 1)
        return year.mid(2, 2) + month + day;
    return year + QLatin1Char('/') + month + QLatin1Char('/') + day +
           QStringLiteral("|00:00:0.000");
}

QString FechaDMA(const QString& dateTimeText) {
    return dayMonthYearText(parseRegionalDate(dateTimeText));
}

QString FechaIAS(const QString& dateTimeText, int mode) {
    return importDateText(parseRegionalDate(dateTimeText), mode);
}

} // namespace tplus::analyzer
