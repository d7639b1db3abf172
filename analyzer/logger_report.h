#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tplus::analyzer {

// One record of a logger report, decoded field by field. Decoding stops at
// the first field that is not a number; `complete` tells whether it got
// through, `failure` says which field stopped it.
struct LoggerRecord {
    int offset = 0; // 0, 27, 54, 81 or 108
    bool complete = false;
    QString failure;

    quint32 serial = 0;
    QString serialDigits; // the six digits, high part first
    bool batteryLow = false;
    int leak = 0;
    bool testMode = false;
    int level = 0;
    int spread = 0;
    int hour = 0;
    int minute = 0;
    int year = 0; // within the century
    int month = 0;
    int day = 0;
    QString readingDate; // day/month/year without leading zeros, e.g. 5/3/8

    int number() const { return offset / 27 + 1; }
};

struct LoggerReportHeader {
    int repeaterSerial = 0;
    int count = 0;
};

struct LoggerReport {
    LoggerReportHeader header;
    std::vector<LoggerRecord> records;
};

// Offsets of the records present in the text, in order: the count gates the
// first one, the others are found by their commas; never a sixth.
std::vector<int> loggerRecordOffsets(const QString& text, int count);

// Decodes the record at `offset`, appending its memo lines to `memo`.
LoggerRecord decodeLoggerRecord(const QString& text, int offset, QStringList& memo);

// Decodes characters 5-8 (repeater serial) and 10-11 (count), appending their
// memo lines. Throws OperationError when the serial is not a decimal number or
// the count is not hexadecimal.
LoggerReportHeader decodeLoggerReportHeader(const QString& text, QStringList& memo);

// Decodes the header and every record present, appending the readable
// account to `memo`. Throws OperationError when the repeater serial is not a
// decimal number or the count is not hexadecimal (nothing is decoded then).
LoggerReport decodeLoggerReport(const QString& text, QStringList& memo);

} // namespace tplus::analyzer
