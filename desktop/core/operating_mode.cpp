#include "operating_mode.h"

#include "alias.h"

namespace tplus::desktop {

ModeProperties modeProperties(OperatingMode mode) {
    if (mode == OperatingMode::LiftAndShift)
        return {QString::fromLatin1(db::kLiftAndShiftAlias),
                QString::fromLatin1(kLiftAndShiftStatusText),
                QStringLiteral("Change to Fixed"),
                false,
                true,
                false,
                true};
    return {QString::fromLatin1(db::kFixedAlias),
            QString::fromLatin1(kFixedStatusText),
            QStringLiteral("Change to Lift and Shift"),
            true,
            false,
            true,
            false};
}

OperatingMode otherMode(OperatingMode mode) {
    return mode == OperatingMode::Fixed ? OperatingMode::LiftAndShift : OperatingMode::Fixed;
}

} // namespace tplus::desktop
