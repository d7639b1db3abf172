#pragma once

#include "cycle_steps.h"
#include "serial_port.h"

#include <QString>

namespace tplus::gateway {

// The gateway's settings with the values they hold before any load.
struct GatewaySettings {
    SerialSettings serial;
    int checkInterval = 300000; // milliseconds; 0 stops the periodic check
    bool deleteAfterProcessing = false;
    bool stayOpen = false;
    MailStep::Mailbox mailbox;
    QString alarmDirectory; // a plain prefix of every alarm file name

    bool noModem() const { return serial.portName == QLatin1String("COM0"); }
};

// Line 12 of the alarm program's file, whole, becomes the alarm directory
// (empty when the file is shorter). A missing or unreadable file leaves it.
void loadAlarmDirectory(GatewaySettings& settings, const QString& norquadiPath);

// Reads modem.ini by line position and applies each value to settings at
// once. Clears the stay-open flag first. Throws IoError "File not found",
// OperationError "Invalid numeric input" (baud code) or "'x' is not a valid
// integer value" (check interval); the values read before stay applied.
void loadModemSettings(GatewaySettings& settings, const QString& modemIniPath);

} // namespace tplus::gateway
