#pragma once

#include "regional_settings.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace tplus {

// A date in the short date form of the regional settings.
QString shortDateText(const QDate& date,
                      const RegionalSettings& settings = RegionalSettings::current());
// A time in the long time form of the regional settings.
QString longTimeText(const QTime& time,
                     const RegionalSettings& settings = RegionalSettings::current());
// Parses a short-date text of the regional settings; an invalid date when it does not parse.
QDate parseShortDate(const QString& text,
                     const RegionalSettings& settings = RegionalSettings::current());

} // namespace tplus
