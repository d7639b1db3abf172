#pragma once

#include <QByteArray>
#include <QString>

namespace tplus {

// An outgoing text in the GSM 7-bit default alphabet (3GPP TS 23.038), one
// byte a septet, as a modem in text mode with AT+CSCS="GSM" takes it: a
// character of the extension table is ESC (0x1B) and its code.
struct GsmText {
    QByteArray septets;
    QString error; // why the text cannot go as one SMS; empty when it can
    bool ok() const { return error.isEmpty(); }
};

// One SMS carries this many septets; an extension character counts two.
constexpr int kSmsSeptets = 160;

// Converts a Windows-1252 text. A character the alphabet cannot carry, or a
// text longer than one SMS, gives the error instead.
GsmText toGsmText(const QByteArray& ansiText);

} // namespace tplus
