#include "fault_point.h"

#include <QByteArray>
#include <QtGlobal>

#include <csignal>

namespace tplus {

void faultPoint(const char* name) {
    static const QByteArray wanted = qgetenv(kFaultPointVariable);
    if (wanted.isEmpty())
        return;
    static int passes = 0;
    const qsizetype colon = wanted.indexOf(':');
    const QByteArray point = colon < 0 ? wanted : wanted.left(colon);
    if (point != name)
        return;
    const int at = colon < 0 ? 1 : wanted.mid(colon + 1).toInt();
    if (++passes == at)
        std::raise(SIGKILL);
}

} // namespace tplus
