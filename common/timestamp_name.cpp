#include "timestamp_name.h"

#include "day_count.h"

#include <QFileInfo>

#include <cstdio>

namespace tplus {

QString generalNumberText(double value, QChar decimalSeparator) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    QString text = QString::fromLatin1(buffer);
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

QString timestampName(const QDateTime& localTime, const RegionalSettings& settings) {
    return generalNumberText(toDayCount(localTime), settings.decimalSeparator);
}

TimestampPath unusedTimestampPath(const QString& prefix, const QString& suffix, QDateTime from,
                                  const RegionalSettings& settings) {
    for (;;) {
        const QString path = prefix + timestampName(from, settings) + suffix;
        if (!QFileInfo::exists(path))
            return {path, from};
        from = from.addMSecs(1);
    }
}

} // namespace tplus
