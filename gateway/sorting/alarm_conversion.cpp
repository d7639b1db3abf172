#include "alarm_conversion.h"

#include "hex_number.h"
#include "io_error.h"

#include <QRegularExpression>

namespace tplus::gateway {

namespace {

const QDate kAlarmEpoch(1979, 12, 31);

// A two-character field of the quoted part, read as hexadecimal the way the
// alarm program's format has it; empty or non-hex text is refused.
bool hexField(const QByteArray& quoted, int position, int& value, QString& error) {
    const QString field = QString::fromLatin1(quoted.mid(position - 1, 2));
    const std::optional<quint64> number = parseHex(field);
    if (!number) {
        error = notValidIntegerText(QLatin1Char('$') + field);
        return false;
    }
    value = static_cast<int>(*number);
    return true;
}

QDateTime alarmTime(int day, int month, int year, const QByteArray& timeOfDay,
                    const QDateTime& now) {
    static const QRegularExpression hhmm(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = hhmm.match(QString::fromLatin1(timeOfDay).trimmed());
    const QDate date(year, month, day);
    if (!match.hasMatch() || !date.isValid())
        return now;
    const QTime time(match.captured(1).toInt(), match.captured(2).toInt());
    if (!time.isValid())
        return now;
    return QDateTime(date, time);
}

// The header from the double quote in front of its status word. An entry
// the modem listed before (its status "REC READ") is sorted all the same,
// so the status is found by its quote, not by the word.
QByteArray fromStatusQuote(const QByteArray& header) {
    if (const qsizetype unread = header.indexOf("REC UN"); unread >= 0)
        return header.mid(unread > 0 ? unread - 1 : 0);
    if (header.startsWith("+CMGL:"))
        if (const qsizetype quote = header.indexOf('"'); quote >= 0)
            return header.mid(quote);
    return header;
}

// Where the sender's number starts: after the quoted status, its comma and
// the opening quote; 14 for "REC UNREAD".
qsizetype senderOffset(const QByteArray& alarmHeader) {
    if (alarmHeader.startsWith('"') && !alarmHeader.startsWith("\"REC UN"))
        if (const qsizetype close = alarmHeader.indexOf('"', 1); close > 0)
            return close + 3;
    return 14;
}

} // namespace

QByteArray alarmTimeCode(const QDateTime& localTime) {
    // Counted on the local calendar and clock, as the day count does.
    const qint64 days = kAlarmEpoch.daysTo(localTime.date());
    const qint64 seconds = days * 86400 + localTime.time().msecsSinceStartOfDay() / 1000;
    return QByteArray::number(seconds, 16).toUpper().rightJustified(8, '0');
}

QByteArray alarmStateText(const QByteArray& channel, const QByteArray& stateCode) {
    if (stateCode == "04")
        return "Ch" + channel + " Bajo";
    if (stateCode == "05")
        return "Ch" + channel + " Alto";
    if (stateCode == "06")
        return "Ch" + channel + " Bajo o Alto";
    if (stateCode == "07")
        return "Ch" + channel + " C.M.N.";
    return stateCode;
}

AlarmConversion convertAlarm(const QByteArray& header, const QByteArray& text,
                             const QDateTime& now) {
    AlarmConversion result;
    QByteArray alarmHeader = fromStatusQuote(header);
    QByteArray sender = alarmHeader.mid(senderOffset(alarmHeader), 20);
    if (const qsizetype quote = sender.indexOf('"'); quote >= 0)
        sender.truncate(quote);

    QByteArray quoted = text;
    if (const qsizetype first = text.indexOf('"'); first >= 0) {
        quoted = text.mid(first + 1);
        if (const qsizetype second = quoted.indexOf('"'); second >= 0)
            quoted.truncate(second);
    }
    int unused = 0;
    int day = 0;
    int month = 0;
    int year = 0;
    if (!hexField(quoted, 21, unused, result.error) ||
        !hexField(quoted, 23, unused, result.error) || !hexField(quoted, 25, day, result.error) ||
        !hexField(quoted, 27, month, result.error) || !hexField(quoted, 29, year, result.error))
        return result;

    if (!sender.isEmpty())
        alarmHeader.replace(sender, "1000");
    const QDateTime time = alarmTime(day, month, 2000 + year, text.left(5), now);
    const QByteArray state = alarmStateText(quoted.mid(16, 2), quoted.mid(18, 2));
    result.lines = {alarmHeader, "<FT>",
                    "E#66#" + alarmTimeCode(time) + "##D#C#0#V#" + state + "#" + sender, "</FT>"};
    return result;
}

} // namespace tplus::gateway
