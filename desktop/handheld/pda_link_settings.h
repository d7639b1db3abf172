#pragma once

#include <QString>

namespace tplus::desktop {

// "pda.ini" in the program directory: its first line is the folder that
// stands for the handheld's root (a mounted handheld, an MTP mount, or a
// folder another tool keeps in step). A relative folder is taken below the
// program directory.
inline const char* const kPdaSettingsFile = "pda.ini";

// The handheld's root folder; empty when the file or its first line is
// missing (no handheld configured).
QString handheldRoot();

} // namespace tplus::desktop
