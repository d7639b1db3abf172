#include "hex_number.h"

namespace tplus {

std::optional<quint64> parseHex(const QString& digits) {
    if (digits.isEmpty() || digits.size() > 16)
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<quint64>(digit);
    }
    return value;
}

std::optional<quint64> parseHexField(const QString& text, int position, int width) {
    if (position < 0 || position + width > text.size())
        return std::nullopt;
    return parseHex(text.mid(position, width));
}

std::optional<qint64> parseDecimal(const QString& digits) {
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace tplus
