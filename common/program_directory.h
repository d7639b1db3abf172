#pragma once

#include <QString>

namespace tplus {

// The shared working folder of the suite: TPLUS_HOME when set; else, for an
// installed program (under /usr), the folder the service's defaults file
// names or /var/lib/tplus; else the directory of the running executable
// (a build tree). Ends without a separator.
QString programDirectory();
// programDirectory() + "/" + name.
QString programPath(const QString& name);

} // namespace tplus
