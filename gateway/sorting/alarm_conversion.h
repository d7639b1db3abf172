#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace tplus::gateway {

// A channel alarm SMS turned into the four lines of an alarm file.
struct AlarmConversion {
    QList<QByteArray> lines; // empty when the alarm could not be read
    QString error;           // "'$xx' is not a valid integer value" when it could not
    bool ok() const { return error.isEmpty(); }
};

// Header and text of one unread entry; now is the alarm time used when the
// text does not carry a valid one.
AlarmConversion convertAlarm(const QByteArray& header, const QByteArray& text,
                             const QDateTime& now);

// Whole seconds from 31 December 1979 00:00 to the local time, as upper-case
// hexadecimal of at least 8 digits.
QByteArray alarmTimeCode(const QDateTime& localTime);
// "04" Bajo, "05" Alto, "06" Bajo o Alto, "07" C.M.N.; other codes as they are.
QByteArray alarmStateText(const QByteArray& channel, const QByteArray& stateCode);

} // namespace tplus::gateway
