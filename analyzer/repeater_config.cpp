#include "repeater_config.h"

#include "hex_number.h"
#include "io_error.h"

namespace tplus::analyzer {

namespace {

// Index right after the first occurrence of the key; as if the key stood
// at the text's start when it is missing.
qsizetype afterKey(const QString& text, const QString& key) {
    const qsizetype found = text.indexOf(key);
    return (found < 0 ? 0 : found + 1) + key.size() - 1;
}

QString afterKey(const QString& text, const char* key, int width) {
    return text.mid(afterKey(text, QString::fromLatin1(key)), width);
}

QString between(const QString& text, const char* key, const char* nextKey) {
    const qsizetype start = afterKey(text, QString::fromLatin1(key));
    const qsizetype found = text.indexOf(QString::fromLatin1(nextKey));
    const qsizetype end = found < 0 ? 0 : found;
    return end > start ? text.mid(start, end - start) : QString();
}

QString hexToDecimal(const QString& digits, const QString& what) {
    const std::optional<quint64> value = parseHex(digits);
    if (!value)
        throw OperationError(QStringLiteral("Repeater configuration: %1 \"%2\" is not a "
                                            "hexadecimal number")
                                 .arg(what, digits));
    return QString::number(*value);
}

// Takes `width` characters (fewer at the end) off the front of `rest`.
QString take(QString& rest, int width) {
    const QString field = rest.left(width);
    rest.remove(0, field.size());
    return field;
}

// The characters between the first "<" and ">"; the rest becomes what
// follows the ">", less the text's last character.
QString takeNumber(QString& rest) {
    const qsizetype open = rest.indexOf(QLatin1Char('<'));
    const qsizetype close = rest.indexOf(QLatin1Char('>'));
    const qsizetype count = close - open - 1;
    const QString number = count > 0 ? rest.mid(open + 1, count) : QString();
    rest = rest.mid(close + 1);
    rest.chop(1);
    return number;
}

} // namespace

RepeaterConfig decodeEcuText(const QString& text) {
    RepeaterConfig c;
    c.ecu = hexToDecimal(afterKey(text, "ECU=", 4), QStringLiteral("the unit number (ECU=)"));
    c.rtc = afterKey(text, "RTC=", 14);
    c.num1 = between(text, "NUM1=", "NUM2=");
    c.num2 = between(text, "NUM2=", "PST=");
    c.pst = afterKey(text, "PST=", 4);
    c.pdur = hexToDecimal(afterKey(text, "PDur=", 2), QStringLiteral("PDur="));
    c.prt = afterKey(text, "PRT=", 4);
    c.pday = hexToDecimal(afterKey(text, "PDay=", 2), QStringLiteral("PDay="));
    c.reporttime = afterKey(text, "RT=", 4);
    c.reportday = hexToDecimal(afterKey(text, "RD=", 2), QStringLiteral("RD="));
    c.lsc = afterKey(text, "LSC=", 1);
    c.freq = afterKey(text, "FREQ=", 4);
    c.serial = hexToDecimal(afterKey(text, "S/N=", 6), QStringLiteral("the serial (S/N=)"));
    return c;
}

RepeaterConfig decodePsrText(const QString& text) {
    const qsizetype marker = text.indexOf(QLatin1String("PSR"));
    const QString fromMarker = marker < 0 ? text : text.mid(marker);
    RepeaterConfig c;
    c.ecu = hexToDecimal(fromMarker.mid(3, 4), QStringLiteral("the unit number (after PSR)"));
    QString rest = fromMarker.mid(7);
    c.rtc = take(rest, 15);
    c.num1 = takeNumber(rest);
    c.num2 = takeNumber(rest);
    c.pday = take(rest, 7);
    c.pst = take(rest, 5);
    c.prt = take(rest, 5);
    c.pdur = take(rest, 3);
    c.reportday = take(rest, 7);
    c.reporttime = take(rest, 5);
    c.lsc = take(rest, 1);
    take(rest, 8 + 8 + 1 + 3 + 3);
    c.freq = take(rest, 2);
    take(rest, 5);
    c.serial = take(rest, 8);
    return c;
}

} // namespace tplus::analyzer
