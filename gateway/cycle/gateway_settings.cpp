#include "gateway_settings.h"

#include "io_error.h"
#include "line_settings.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tplus::gateway {

namespace {

bool parseWholeNumber(const QString& text, qint64& value) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch() || text.size() > 19)
        return false;
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok;
}

void applyBaudCode(SerialSettings& serial, const QString& line) {
    // A numeric read: blanks around the number do not count.
    qint64 code = 0;
    if (!parseWholeNumber(line.trimmed(), code) || code > INT32_MAX || code < INT32_MIN)
        throw OperationError(QString::fromLatin1(kInvalidNumericInput));
    switch (static_cast<quint32>(code) & 0xFF) {
    case 1:
        serial.baudRate = 2400;
        break;
    case 2:
        serial.baudRate = 4800;
        break;
    case 3:
        serial.baudRate = 9600;
        break;
    case 4:
        serial.baudRate = 19200;
        break;
    case 5:
        serial.baudRate = 57600;
        break;
    case 6:
        serial.baudRate = 115200;
        break;
    default:
        break;
    }
}

int checkIntervalValue(const QString& line) {
    qint64 value = 0;
    if (!parseWholeNumber(line, value) || value > INT32_MAX || value < INT32_MIN)
        throw OperationError(notValidIntegerText(line));
    return value < 0 ? 0 : static_cast<int>(value);
}

} // namespace

void loadAlarmDirectory(GatewaySettings& settings, const QString& norquadiPath) {
    try {
        const LineSettings file = LineSettings::load(norquadiPath);
        settings.alarmDirectory = file.line(12);
    } catch (const OperationError&) {
        // The alarm program's file is optional for us.
    }
}

void loadModemSettings(GatewaySettings& settings, const QString& modemIniPath) {
    settings.stayOpen = false;
    const LineSettings file = LineSettings::load(modemIniPath);
    SerialSettings& serial = settings.serial;
    serial.portName = file.line(2);
    applyBaudCode(serial, file.line(4));
    const QString dataBits = file.line(6);
    if (dataBits == QLatin1String("1"))
        serial.dataBits = 7;
    else if (dataBits == QLatin1String("2"))
        serial.dataBits = 8;
    const QString parity = file.line(8);
    if (parity == QLatin1String("0"))
        serial.parity = Parity::None;
    else if (parity == QLatin1String("1"))
        serial.parity = Parity::Even;
    else if (parity == QLatin1String("2"))
        serial.parity = Parity::Odd;
    const QString stopBits = file.line(10);
    if (stopBits == QLatin1String("1"))
        serial.stopBits = 1;
    else if (stopBits == QLatin1String("2"))
        serial.stopBits = 2;
    settings.checkInterval = checkIntervalValue(file.line(12));
    if (file.line(14) == QLatin1String("si"))
        settings.deleteAfterProcessing = true;
    settings.stayOpen = file.line(16) == QLatin1String("si");
    settings.mailbox.host = file.line(18);
    settings.mailbox.user = file.line(20);
    settings.mailbox.password = file.line(22);
}

void loadModemWaits(ModemWaits& waits, const QString& path) {
    if (!QFileInfo::exists(path))
        return;
    const LineSettings file = LineSettings::load(path);
    constexpr qint64 kLongest = 3600000;
    auto apply = [&](int lineNumber, int& value) {
        const QString text = file.line(lineNumber).trimmed();
        if (text.isEmpty())
            return;
        qint64 number = 0;
        if (!parseWholeNumber(text, number) || number < 0 || number > kLongest)
            throw OperationError(
                QStringLiteral("%1 line %2: '%3' is not a number of milliseconds from 0 to %4")
                    .arg(path)
                    .arg(lineNumber)
                    .arg(file.line(lineNumber))
                    .arg(kLongest));
        value = static_cast<int>(number);
    };
    apply(2, waits.confirmationMs);
    apply(4, waits.listingEndMs);
    apply(6, waits.signalQualityMs);
}

} // namespace tplus::gateway
