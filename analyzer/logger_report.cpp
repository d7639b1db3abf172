#include "logger_report.h"

#include "hex_number.h"
#include "io_error.h"

namespace tplus::analyzer {

namespace {

constexpr int kRecordWidth = 27;
constexpr int kMaxRecords = 5;

// Positions below are the 1-based character positions of the report layout.
QString chars(const QString& text, int position, int width) {
    return text.mid(position - 1, width);
}

std::optional<int> hexPair(const QString& text, int position) {
    const std::optional<quint64> value = parseHexField(text, position - 1, 2);
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

// A text cut short names the field it lacks and where the text ended, not
// characters that are not there.
QString missing(const QString& field, const QString& text, int position, int width) {
    return QStringLiteral("%1 (characters %2 to %3) is missing: the text has only %4 characters")
        .arg(field)
        .arg(position)
        .arg(position + width - 1)
        .arg(text.size());
}

QString notHex(const QString& field, const QString& text, int position, int width) {
    if (text.size() < position + width - 1)
        return missing(field, text, position, width);
    return QStringLiteral("%1 \"%2\" (characters %3 to %4) is not a hexadecimal number")
        .arg(field, chars(text, position, width))
        .arg(position)
        .arg(position + width - 1);
}

} // namespace

std::vector<int> loggerRecordOffsets(const QString& text, int count) {
    std::vector<int> offsets;
    if (count != 0 && text.size() > 20)
        offsets.push_back(0);
    for (int k = 1; k < kMaxRecords; ++k) {
        const int comma = 12 + kRecordWidth * k;
        if (text.size() >= comma && text.at(comma - 1) == QLatin1Char(','))
            offsets.push_back(kRecordWidth * k);
    }
    return offsets;
}

LoggerRecord decodeLoggerRecord(const QString& text, int offset, QStringList& memo) {
    const int r = offset;
    LoggerRecord record;
    record.offset = r;

    // The serial: high part (r+25, r+26) first, then the low part (r+15 to r+18).
    const QString high = chars(text, r + 25, 2);
    const QString low = chars(text, r + 15, 4);
    const std::optional<quint64> serial =
        (high.size() == 2 && low.size() == 4) ? parseHex(high + low) : std::nullopt;
    if (high.size() != 2) {
        record.failure = missing(QStringLiteral("serial, high part"), text, r + 25, 2);
        return record;
    }
    if (low.size() != 4) {
        record.failure = missing(QStringLiteral("serial, low part"), text, r + 15, 4);
        return record;
    }
    if (!serial) {
        record.failure = QStringLiteral("serial \"%1%2\" (characters %3-%4 and %5-%6) is not a "
                                        "hexadecimal number")
                             .arg(high, low)
                             .arg(r + 25)
                             .arg(r + 26)
                             .arg(r + 15)
                             .arg(r + 18);
        return record;
    }
    record.serial = static_cast<quint32>(*serial);
    record.serialDigits = high + low;
    memo << QString() << QStringLiteral("Serial T+: %1 (%2)").arg(record.serial).arg(high + low);

    const std::optional<int> status = hexPair(text, r + 19);
    if (!status) {
        record.failure = notHex(QStringLiteral("status"), text, r + 19, 2);
        return record;
    }
    record.batteryLow = (*status & 0x80) != 0;
    record.leak = (*status & 0x20) != 0 ? 1 : 0;
    record.testMode = (*status & 0x10) != 0;
    memo
        << QStringLiteral("Batería: %1")
               .arg(record.batteryLow ? QStringLiteral("Batería baja")
                                      : QStringLiteral("Batería normal"))
        << QStringLiteral("Fuga: %1").arg(record.leak ? QStringLiteral("Sí") : QStringLiteral("No"))
        << QStringLiteral("Test Mode: %1")
               .arg(record.testMode ? QStringLiteral("Sí") : QStringLiteral("No"));

    const std::optional<int> level = hexPair(text, r + 21);
    if (!level) {
        record.failure = notHex(QStringLiteral("level"), text, r + 21, 2);
        return record;
    }
    record.level = *level;
    memo << QStringLiteral("Nivel T+: %1 (%2)").arg(record.level).arg(chars(text, r + 21, 2));

    const std::optional<int> spread = hexPair(text, r + 23);
    if (!spread) {
        record.failure = notHex(QStringLiteral("spread"), text, r + 23, 2);
        return record;
    }
    record.spread = *spread;
    memo << QStringLiteral("Dispersión T+: %1 (%2)").arg(record.spread).arg(chars(text, r + 23, 2));

    struct TimeField {
        const char* name;
        int position;
        int* target;
    };
    const TimeField timeFields[] = {{"hour", r + 35, &record.hour},
                                    {"minute", r + 37, &record.minute},
                                    {"year", r + 29, &record.year},
                                    {"month", r + 31, &record.month},
                                    {"day", r + 33, &record.day}};
    for (const TimeField& field : timeFields) {
        const std::optional<int> value = hexPair(text, field.position);
        if (!value) {
            record.failure = notHex(QString::fromLatin1(field.name), text, field.position, 2);
            return record;
        }
        *field.target = *value;
    }
    record.readingDate =
        QStringLiteral("%1/%2/%3").arg(record.day).arg(record.month).arg(record.year);
    memo << QStringLiteral("Leído: %1:%2  %3")
                .arg(record.hour)
                .arg(record.minute)
                .arg(record.readingDate);
    memo << QStringLiteral("Intensidad de GSM: %1").arg(chars(text, 27, 2));
    record.complete = true;
    return record;
}

LoggerReportHeader decodeLoggerReportHeader(const QString& text, QStringList& memo) {
    LoggerReportHeader report;
    const QString serialText = chars(text, 5, 4);
    if (serialText.size() != 4)
        throw OperationError(QStringLiteral("The repeater serial (characters 5 to 8 of the "
                                            "logger report) is missing: the text has only %1 "
                                            "characters")
                                 .arg(text.size()));
    const std::optional<qint64> serial = parseDecimal(serialText);
    if (!serial || serialText.size() != 4)
        throw OperationError(QStringLiteral("The repeater serial \"%1\" (characters 5 to 8 of the "
                                            "logger report) is not a decimal number")
                                 .arg(serialText));
    report.repeaterSerial = static_cast<int>(*serial);
    memo << QStringLiteral("Serial SMS repeater: %1 (%2)")
                .arg(report.repeaterSerial)
                .arg(serialText);

    if (text.size() < 11)
        throw OperationError(QStringLiteral("The count (characters 10 and 11 of the logger "
                                            "report) is missing: the text has only %1 characters")
                                 .arg(text.size()));
    const std::optional<int> count = hexPair(text, 10);
    if (!count)
        throw OperationError(QStringLiteral("The count \"%1\" (characters 10 and 11 of the "
                                            "logger report) is not a hexadecimal number")
                                 .arg(chars(text, 10, 2)));
    report.count = *count;
    memo << QStringLiteral("Número de tarvolin en base de datos: %1").arg(report.count);
    return report;
}

LoggerReport decodeLoggerReport(const QString& text, QStringList& memo) {
    LoggerReport report;
    report.header = decodeLoggerReportHeader(text, memo);
    for (int offset : loggerRecordOffsets(text, report.header.count))
        report.records.push_back(decodeLoggerRecord(text, offset, memo));
    return report;
}

} // namespace tplus::analyzer
