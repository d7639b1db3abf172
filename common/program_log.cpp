#include "program_log.h"

#include "error.h"
#include "platform_noise.h"
#include "problem_sink.h"

namespace tplus {

namespace {

QtMessageHandler g_next = nullptr;

void oneLinePerEvent(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_next)
        g_next(type, context, withControlCharactersEscaped(message));
}

} // namespace

void setUpProgramLog(const QLoggingCategory& programArea) {
    setProgramArea(programArea);
    if (!g_next)
        g_next = qInstallMessageHandler(oneLinePerEvent);
    hidePlatformNoise();
}

} // namespace tplus
