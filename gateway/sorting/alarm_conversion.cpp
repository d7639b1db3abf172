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
    const qsizetype status = header.indexOf("REC UN");
    QByteArray alarmHeader = header.mid(status > 0 ? status - 1 : 0);
    QByteArray sender = alarmHeader.mid(14, 20);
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
