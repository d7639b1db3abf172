#include "gateway_settings.h"

#include "io_error.h"
#include "line_settings.h"
#include "program_directory_check.h"
#include "secret_file.h"
#include "settings_check.h"

#include <QDir>

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace tplus::gateway {

namespace {

constexpr int kModemIniLines = 22;
constexpr int kBaudLine = 4;
constexpr int kIntervalLine = 12;
constexpr int kDeleteLine = 14;
constexpr int kStayOpenLine = 16;
const QString kBaudExpectation =
    QStringLiteral("%1: expected a baud code, 1 to 6").arg(QLatin1String(kInvalidNumericInput));
const QString kIntervalExpectation =
    QStringLiteral("not a valid integer value: expected whole milliseconds, 0 for no periodic "
                   "check");

bool parseWholeNumber(const QString& text, qint64& value) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch() || text.size() > 19)
        return false;
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok;
}

// A value line that stops the load: the file, the line, its value, what it
// expects, and a note when the file ends before it.
OperationError lineError(const LineSettings& file, int line, const QString& expectation) {
    QString text = settingsProblem(file.path(), line, file.line(line), expectation);
    if (line > file.lineCount())
        text += QStringLiteral(" (the file has %1 of its %2 lines)")
                    .arg(file.lineCount())
                    .arg(kModemIniLines);
    return OperationError(text);
}

bool baudCode(const QString& line, qint64& code) {
    // A numeric read: blanks around the number do not count.
    return parseWholeNumber(line.trimmed(), code) && code <= INT32_MAX && code >= INT32_MIN;
}

void applyBaudCode(SerialSettings& serial, const LineSettings& file) {
    qint64 code = 0;
    if (!baudCode(file.line(kBaudLine), code))
        throw lineError(file, kBaudLine, kBaudExpectation);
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

bool intervalValue(const QString& line, qint64& value) {
    return parseWholeNumber(line, value) && value <= INT32_MAX && value >= INT32_MIN;
}

int checkIntervalValue(const LineSettings& file) {
    qint64 value = 0;
    if (!intervalValue(file.line(kIntervalLine), value))
        throw lineError(file, kIntervalLine, kIntervalExpectation);
    return value < 0 ? 0 : static_cast<int>(value);
}

// A value line that holds one of a few exact texts, and what the load does
// with anything else. A yes/no line says "si" or "no" (an empty line counts
// as "no").
struct ChoiceLine {
    int line;
    QStringList accepted;
    const char* expectation;
};

const QStringList kYesNo{"si", "no", ""};
const ChoiceLine kChoiceLines[] = {
    {6,
     {"1", "2"},
     "expected the data bits code, \"1\" (7 bits) or \"2\" (8 bits); the data bits stay as "
     "they were"},
    {8,
     {"0", "1", "2"},
     "expected the parity code, \"0\" none, \"1\" even or \"2\" odd; the parity stays as it "
     "was"},
    {10,
     {"1", "2"},
     "expected the stop bits code, \"1\" or \"2\"; the stop bits stay as they were"},
    {kDeleteLine, kYesNo,
     "expected \"si\" or \"no\" (delete after processing); the deletion after processing is "
     "left as it was"},
    {kStayOpenLine, kYesNo, "expected \"si\" or \"no\" (window stays open); taken as \"no\""},
};

const QString kMailboxPassword = QStringLiteral("the mailbox password");

// One problem of modem.ini; a stopping one ends the load where it stands.
struct ModemIniProblem {
    int line; // 0: the file as a whole
    QString text;
    bool stops = false;
};

// Every problem of modem.ini in the order of its lines, the same for the
// load and for "pellinor --check".
std::vector<ModemIniProblem> modemIniProblems(const LineSettings& file) {
    std::vector<ModemIniProblem> problems;
    if (file.lineCount() < kModemIniLines)
        problems.push_back({0, QStringLiteral("%1: %2 lines: expected %3, a label line before each "
                                              "value; the lines missing read as empty")
                                   .arg(QDir::toNativeSeparators(file.path()))
                                   .arg(file.lineCount())
                                   .arg(kModemIniLines)});
    const auto problem = [&](int line, const QString& expectation) {
        problems.push_back(
            {line, settingsProblem(file.path(), line, file.line(line), expectation)});
    };
    if (file.line(2).isEmpty())
        problem(2, QStringLiteral("expected the serial port's name, COM0 for no modem; no port "
                                  "can be opened"));
    qint64 number = 0;
    if (!baudCode(file.line(kBaudLine), number))
        problems.push_back({kBaudLine, lineError(file, kBaudLine, kBaudExpectation).text(), true});
    else if ((number & 0xFF) < 1 || (number & 0xFF) > 6)
        problem(kBaudLine,
                QStringLiteral("expected a baud code, 1 to 6: the rate stays as it was"));
    for (const ChoiceLine& choice : kChoiceLines)
        if (!choice.accepted.contains(file.line(choice.line)))
            problem(choice.line, QLatin1String(choice.expectation));
    if (!intervalValue(file.line(kIntervalLine), number))
        problems.push_back(
            {kIntervalLine, lineError(file, kIntervalLine, kIntervalExpectation).text(), true});
    else if (number < 0)
        problem(kIntervalLine, QStringLiteral("expected whole milliseconds, 0 for no periodic "
                                              "check; taken as 0: no periodic check"));
    if (!file.line(22).isEmpty())
        if (const QString refusal = secretFileRefusal(file.path(), kMailboxPassword);
            !refusal.isEmpty())
            problems.push_back({kModemIniLines, refusal, true});
    std::stable_sort(
        problems.begin(), problems.end(),
        [](const ModemIniProblem& a, const ModemIniProblem& b) { return a.line < b.line; });
    return problems;
}

// norquadi.ini, the alarm program's file: its line 12 names the alarm
// directory.
QStringList alarmProgramProblems(const QString& path) {
    if (!QFileInfo::exists(path))
        return {}; // the alarm program's file is optional
    const QString unreadable =
        requiredFileProblem(path, QStringLiteral("the alarm program's file"));
    if (!unreadable.isEmpty())
        return {unreadable + QStringLiteral("; the alarm directory stays as it was")};
    constexpr int kAlarmLine = 12;
    const LineSettings file = LineSettings::load(path);
    if (file.lineCount() < kAlarmLine)
        return {QStringLiteral("%1: %2 lines: line %3, the alarm directory, is missing; alarm "
                               "files go to the program directory")
                    .arg(QDir::toNativeSeparators(path))
                    .arg(file.lineCount())
                    .arg(kAlarmLine)};
    const QString folder = file.line(kAlarmLine);
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        return {settingsProblem(path, kAlarmLine, folder,
                                QStringLiteral("expected a folder ending in \"/\": every alarm "
                                               "file's name begins with this text, so the alarm "
                                               "files go beside the folder"))};
    return {};
}

} // namespace

void loadAlarmDirectory(GatewaySettings& settings, const QString& norquadiPath,
                        QStringList* notes) {
    if (notes)
        notes->append(alarmProgramProblems(norquadiPath));
    try {
        const LineSettings file = LineSettings::load(norquadiPath);
        settings.alarmDirectory = file.line(12);
    } catch (const OperationError&) {
        // The alarm program's file is optional for us.
    }
}

void loadModemSettings(GatewaySettings& settings, const QString& modemIniPath, QStringList* notes) {
    settings.stayOpen = false;
    LineSettings file;
    try {
        file = LineSettings::load(modemIniPath);
    } catch (const IoError& error) {
        throw IoError(
            QStringLiteral("%1: %2").arg(error.text(), QDir::toNativeSeparators(modemIniPath)));
    }
    // Each problem is told: the first that stops the load as its error, the
    // others as notes, so that one start names them all.
    bool stopping = false;
    for (const ModemIniProblem& problem : modemIniProblems(file)) {
        const bool thrown = problem.stops && !stopping;
        stopping = stopping || problem.stops;
        if (notes && !thrown)
            notes->append(problem.text);
    }
    SerialSettings& serial = settings.serial;
    serial.portName = file.line(2);
    applyBaudCode(serial, file);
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
    settings.checkInterval = checkIntervalValue(file);
    if (file.line(kDeleteLine) == QLatin1String("si"))
        settings.deleteAfterProcessing = true;
    settings.stayOpen = file.line(kStayOpenLine) == QLatin1String("si");
    // The modem goes on; the mailbox is not read with a password others can read.
    if (!file.line(22).isEmpty()) {
        const QString refusal = secretFileRefusal(modemIniPath, kMailboxPassword);
        if (!refusal.isEmpty()) {
            settings.mailbox = {};
            throw OperationError(refusal);
        }
    }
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

namespace {

QStringList modemIniCheck(const QString& path) {
    const QString unreadable = requiredFileProblem(path, QStringLiteral("the settings file"));
    if (!unreadable.isEmpty())
        return {unreadable};
    QStringList problems;
    for (const ModemIniProblem& problem : modemIniProblems(LineSettings::load(path)))
        problems << problem.text;
    return problems;
}

} // namespace

QStringList gatewaySettingsProblems(const QString& programDirectory) {
    const QDir dir(programDirectory);
    QStringList problems = modemIniCheck(dir.filePath(QStringLiteral("modem.ini")));
    try {
        ModemWaits waits;
        loadModemWaits(waits, dir.filePath(QStringLiteral("modem_waits.ini")));
    } catch (const Error& error) {
        problems << error.text();
    }
    problems << alarmProgramProblems(dir.filePath(QStringLiteral("norquadi.ini")));
    return problems;
}

} // namespace tplus::gateway
