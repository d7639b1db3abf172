#pragma once

namespace tplus {

// For the kill tests only: when the environment variable TPLUS_FAULT_POINT
// names this point ("sorting.recorded"), or names it with a count
// ("sorting.recorded:3", its third pass), the program kills itself there
// with SIGKILL, as a kill -9 or a power cut would, at a moment a test could
// not hit from outside.
inline const char* const kFaultPointVariable = "TPLUS_FAULT_POINT";
void faultPoint(const char* name);

} // namespace tplus
