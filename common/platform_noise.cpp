#include "platform_noise.h"

#include <QString>
#include <QtGlobal>

namespace tplus {

namespace {

QtMessageHandler g_next = nullptr;

bool isNoise(const QString& message) {
    return message.startsWith(QLatin1String("This plugin does not support ")) ||
           message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
           // The browser engine's account of its graphics set-up at every start.
           message.startsWith(QLatin1String("WebEngineContext used before ")) ||
           message == QLatin1String("Sandboxing disabled by user.") ||
           message.startsWith(QLatin1String("No suitable graphics backend found"));
}

bool isNoiseArea(const QMessageLogContext& context) {
    return context.category && qstrcmp(context.category, "qt.webenginecontext") == 0;
}

void filterNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtCriticalMsg && type != QtFatalMsg && (isNoise(message) || isNoiseArea(context)))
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
