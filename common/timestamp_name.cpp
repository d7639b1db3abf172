#include "timestamp_name.h"

#include "day_count.h"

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

} // namespace tplus
