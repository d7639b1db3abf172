#pragma once

#include <QString>

namespace tplus::desktop {

// The two databases the main window can work on.
enum class OperatingMode { Fixed, LiftAndShift };

// What the window shows and enables in each mode.
struct ModeProperties {
    QString alias;
    QString statusText;
    QString modeButtonCaption;
    bool fixedDatabaseMenu = false;
    bool liftAndShiftDatabaseMenu = false;
    bool lastPatrolMenu = false;
    bool liftAndShiftReportMenu = false;
};

ModeProperties modeProperties(OperatingMode mode);

OperatingMode otherMode(OperatingMode mode);

inline const char* const kFixedStatusText = " Fixed Mode";
inline const char* const kLiftAndShiftStatusText = " Lift and Shift Mode";

} // namespace tplus::desktop
