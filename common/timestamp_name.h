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

} // namespace tplus
