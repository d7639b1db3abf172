#pragma once

#include <QString>

namespace tplus {

// The analyzer names the outbox file of a leak alert after the alert, so
// that the gateway can count what it sent of them: "leak-alert-7.txt".
inline const char* const kLeakAlertFilePrefix = "leak-alert-";

inline QString leakAlertFileName(qint64 alertId) {
    return QLatin1String(kLeakAlertFilePrefix) + QString::number(alertId) + QStringLiteral(".txt");
}

inline bool isLeakAlertFile(const QString& fileName) {
    return fileName.startsWith(QLatin1String(kLeakAlertFilePrefix));
}

} // namespace tplus
