#include "start_parameters.h"

namespace tplus::desktop {

StartParameters StartParameters::fromArguments(const QStringList& arguments) {
    StartParameters parameters;
    parameters.importFromPda = arguments.size() >= 1 && arguments.at(0) == QLatin1String("i");
    parameters.openMap = arguments.size() >= 2 && arguments.at(1) == QLatin1String("open");
    return parameters;
}

} // namespace tplus::desktop
