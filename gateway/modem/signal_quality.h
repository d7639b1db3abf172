#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tplus::gateway {

// The modem's answer to AT+CSQ: "+CSQ: rssi,ber". rssi 0..31 is a level
// (0 is -113 dBm or less, 31 is -51 dBm or more), 99 not known; ber 0..7 is
// the bit error rate class, 99 not known.
struct SignalQuality {
    static constexpr int kUnknown = 99;
    int rssi = kUnknown;
    int ber = kUnknown;

    bool operator==(const SignalQuality&) const = default;
};

inline constexpr const char* kSignalQualityCommand = "AT+CSQ";

// The reading in the modem's answer (echo, the "+CSQ:" line, "OK"); none
// when no line of the answer is a "+CSQ:" line with two whole numbers.
std::optional<SignalQuality> parseSignalQuality(const QByteArray& answer);

// Whether the answer holds the command's final result (OK or an error).
bool signalQualityAnswered(const QByteArray& answer);

// "21 (-71 dBm), bit error rate 0", "unknown (99), bit error rate unknown (99)".
QString signalQualityText(const SignalQuality& signal);

} // namespace tplus::gateway
