#include "signal_quality.h"

#include <QList>

namespace tplus::gateway {

namespace {

QList<QByteArray> answerLines(const QByteArray& answer) {
    QList<QByteArray> lines;
    for (const QByteArray& piece : answer.split('\n')) {
        const QByteArray line = piece.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

std::optional<int> wholeNumber(const QByteArray& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<SignalQuality> parseSignalQuality(const QByteArray& answer) {
    for (const QByteArray& line : answerLines(answer)) {
        if (!line.startsWith("+CSQ:"))
            continue;
        const QList<QByteArray> fields = line.mid(5).split(',');
        if (fields.size() != 2)
            continue;
        const std::optional<int> rssi = wholeNumber(fields[0]);
        const std::optional<int> ber = wholeNumber(fields[1]);
        if (rssi && ber)
            return SignalQuality{*rssi, *ber};
    }
    return std::nullopt;
}

bool signalQualityAnswered(const QByteArray& answer) {
    // Only whole lines: a final result still arriving is not one yet.
    const qsizetype lastEnd = answer.lastIndexOf('\n');
    if (lastEnd < 0)
        return false;
    for (const QByteArray& line : answerLines(answer.left(lastEnd)))
        if (line == "OK" || line == "ERROR" || line.startsWith("+CME ERROR") ||
            line.startsWith("+CMS ERROR"))
            return true;
    return false;
}

QString signalQualityText(const SignalQuality& s) {
    QString level;
    if (s.rssi >= 0 && s.rssi <= 31)
        level = QStringLiteral("%1 (%2 dBm)").arg(s.rssi).arg(-113 + 2 * s.rssi);
    else if (s.rssi == SignalQuality::kUnknown)
        level = QStringLiteral("unknown (99)");
    else
        level = QString::number(s.rssi);
    const QString ber =
        s.ber == SignalQuality::kUnknown ? QStringLiteral("unknown (99)") : QString::number(s.ber);
    return QStringLiteral("%1, bit error rate %2").arg(level, ber);
}

} // namespace tplus::gateway
