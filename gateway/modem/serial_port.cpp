#include "serial_port.h"

namespace tplus::gateway {

QString devicePath(const QString& portName) {
    if (portName.contains(QLatin1Char('/')))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

} // namespace tplus::gateway
