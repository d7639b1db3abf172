#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace tplus::db {

// Parses a date in any of the quoted forms the statements use: day first,
// then month, then year ("5/3/8", "05/03/2008", "5/3/2008", "25.11.2009");
// a one- or two-digit year is a year of the 2000s. Empty when it does not
// name a real day.
std::optional<QDate> parseDateForm(const QString& text);
std::optional<int> parseDateFormToDayNumber(const QString& text);

// A date given in a quoted form, bound as a statement parameter. The layer
// turns it into the stored day number; a text that does not parse makes the
// statement refused, as a date column refuses it.
struct DateText {
    QString text;
};

QVariant dateParam(const QString& text);
QVariant dayParam(int dayNumber);

} // namespace tplus::db

Q_DECLARE_METATYPE(tplus::db::DateText)
