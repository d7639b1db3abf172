#pragma once

#include "device_link.h"
#include "message_box_dialogs.h"
#include "pda_database_builder_window.h"
#include "pda_patrol_import.h"

#include <memory>

namespace tplus::desktop {

class Dialogs;
class MainController;
class PdaFilePanel;
class TForm1;

// The handheld's parts of the desktop manager: the link with its progress
// windows, the two "Import from PDA" commands with their file panel, and the
// PDA database builder.
struct PdaComponents {
    DeviceLink link;
    std::unique_ptr<PdaPatrolImport> import;
    MessageBoxDialogs builderDialogs;
    std::unique_ptr<TForm4> builder;
    PdaFilePanel* panel = nullptr; // owned by the main window
};

// Before the main window, so that the start with "i" finds the import.
std::unique_ptr<PdaComponents> createPdaImport(MainController& controller, Dialogs& dialogs);

// After it: the file panel over its middle, its "Import from PDA" and
// "Create PDA DataBase" entries, and the builder, made hidden on "t+".
void attachPdaWindows(PdaComponents& pda, TForm1& mainWindow);

} // namespace tplus::desktop
