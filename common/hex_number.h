#pragma once

#include <QString>

#include <optional>

namespace tplus {

// The digits 0-9, A-F in either case read as an unsigned number. Nothing else
// is accepted: no sign, no prefix, no blanks, no empty text.
std::optional<quint64> parseHex(const QString& digits);

// A field of exactly `width` hexadecimal digits; a field cut short by the end
// of the text is not a number.
std::optional<quint64> parseHexField(const QString& text, int position, int width);

// Plain decimal digits (leading zeros allowed), as a repeater serial is written.
std::optional<qint64> parseDecimal(const QString& digits);

} // namespace tplus
