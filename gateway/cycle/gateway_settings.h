#pragma once

#include "cycle_steps.h"
#include "serial_port.h"

#include <QString>
#include <QStringList>

namespace tplus::gateway {

// How long the gateway waits for the modem beyond its fixed schedule, in
// milliseconds. From the optional "modem_waits.ini" of the program
// directory: labels on odd lines, lines 2, 4 and 6 the values; a missing
// file or an empty line keeps the default.
struct ModemWaits {
    int confirmationMs = 120000; // "+CMGS:" after an outgoing text, as modem manuals give
    int listingEndMs = 60000;    // the listing's final result, past the cycle's schedule
    // The answer to AT+CSQ, asked once per cycle after the outbox; 0 (the
    // default) asks nothing, so the cycle sends only its own commands.
    int signalQualityMs = 0;
};

// The gateway's settings with the values they hold before any load.
struct GatewaySettings {
    SerialSettings serial;
    int checkInterval = 300000; // milliseconds; 0 stops the periodic check
    bool deleteAfterProcessing = false;
    bool stayOpen = false;
    MailStep::Mailbox mailbox;
    QString alarmDirectory; // a plain prefix of every alarm file name
    ModemWaits waits;

    bool noModem() const { return serial.portName == QLatin1String("COM0"); }
};

// Line 12 of the alarm program's file, whole, becomes the alarm directory
// (empty when the file is shorter). A missing or unreadable file leaves it.
// What is wrong with a file that is there is added to notes, with what
// became of it.
void loadAlarmDirectory(GatewaySettings& settings, const QString& norquadiPath,
                        QStringList* notes = nullptr);

// Reads modem.ini by line position and applies each value to settings at
// once. Clears the stay-open flag first. Throws IoError "File not found" with
// the path, or OperationError naming the file, the line, the value and what
// it expects (a baud code that is not a number: "Invalid numeric input"; a
// check interval that is not whole: "not a valid integer value"); the values
// read before stay applied. Every other problem of the file, the same that
// "pellinor --check" tells (a yes/no line that says neither "si" nor "no", a
// code out of range, a short file), is added to notes with what became of
// it. A mailbox password in a file that other users can read is refused
// (OperationError naming the chmod): the mailbox is then emptied.
void loadModemSettings(GatewaySettings& settings, const QString& modemIniPath,
                       QStringList* notes = nullptr);

// Reads modem_waits.ini when it is there. Throws OperationError naming the
// file, the line and the value when a value is not a whole number of
// milliseconds from 0 to 3600000; the values before it stay applied.
void loadModemWaits(ModemWaits& waits, const QString& path);

// pellinor --check: every problem of modem.ini, modem_waits.ini and
// norquadi.ini in the program directory, each naming the file, the line, the
// value and what the line expects.
QStringList gatewaySettingsProblems(const QString& programDirectory);

} // namespace tplus::gateway
