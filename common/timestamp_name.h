#pragma once

#include "regional_settings.h"

#include <QDateTime>
#include <QString>

namespace tplus {

// General number format: at most 15 significant digits, trailing zeros
// dropped, the given decimal separator.
QString generalNumberText(double value, QChar decimalSeparator);

// The file name stem of message, alarm, history and export files: the local
// date and time as a day count in general number format.
QString timestampName(const QDateTime& localTime,
                      const RegionalSettings& settings = RegionalSettings::current());

// prefix + time-stamp name + suffix for the first moment, from `from` on by
// whole milliseconds, whose file does not exist yet: a file is never replaced.
struct TimestampPath {
    QString path;
    QDateTime stamp;
};
TimestampPath unusedTimestampPath(const QString& prefix, const QString& suffix, QDateTime from,
                                  const RegionalSettings& settings = RegionalSettings::current());

} // namespace tplus
