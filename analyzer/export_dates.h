#pragma once

#include <QDate>
#include <QString>

namespace tplus::analyzer {

// Parses a date or date-time text of the regional settings (short date,
// optionally followed by the long time). Throws OperationError when it does
// not parse.
QDate parseRegionalDate(const QString& dateTimeText);

// Day/month/four-digit year without leading zeros: 5/3/2008.
QString FechaDMA(const QString& dateTimeText);
// Mode 0: 2008/03/05|00:00:0.000; mode 1: 080305.
QString FechaIAS(const QString& dateTimeText, int mode);

// The same forms of a date at hand.
QString dayMonthYearText(const QDate& date);
QString importDateText(const QDate& date, int mode);

} // namespace tplus::analyzer
