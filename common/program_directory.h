#pragma once

#include <QString>

namespace tplus {

// The shared working folder of the suite: TPLUS_HOME when set, else the
// directory of the running executable. Ends without a separator.
QString programDirectory();
// programDirectory() + "/" + name.
QString programPath(const QString& name);

} // namespace tplus
