#include "belquist_launch.h"

#include "pause.h"
#include "program_start.h"

namespace tplus::desktop {

void launchBelquist(const QString& alias) {
    startProgram({QStringLiteral("belquist.exe"), {alias}, WindowMode::Normal});
    pause(kBelquistPauseMs);
}

} // namespace tplus::desktop
