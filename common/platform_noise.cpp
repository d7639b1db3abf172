#include "platform_noise.h"

#include <QString>
#include <QtGlobal>

namespace tplus {

namespace {

QtMessageHandler g_next = nullptr;

bool isNoise(const QString& message) {
    return message.startsWith(QLatin1String("This plugin does not support ")) ||
           message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void filterNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && isNoise(message))
        return;
    if (g_next)
        g_next(type, context, message);
}

} // namespace

void hidePlatformNoise() {
    if (!g_next)
        g_next = qInstallMessageHandler(filterNoise);
}

} // namespace tplus
