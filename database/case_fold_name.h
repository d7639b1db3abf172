#pragma once

namespace tplus::db {

// References match without regard to case, for every letter: both sides are
// folded with Unicode case folding ("PEÑA", "PEñA" and "pEña" are "peña").
// The function carries this name on both engines, so the statements and the
// indexes built on it read the same.
inline const char* const kCaseFoldFunction = "tplus_fold";

} // namespace tplus::db
