#pragma once

#include <QLoggingCategory>

namespace tplus {

// Each program's log, as the system log takes it: every message one line
// (line breaks inside a message escaped), the platform's noise dropped, and
// problems that name no area in the program's own category. Call first in
// main, before the application object.
void setUpProgramLog(const QLoggingCategory& programArea);

} // namespace tplus
