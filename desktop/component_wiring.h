#pragma once

#include <memory>

class QWidget;

namespace tplus::desktop {

class DatabaseSession;
class MainController;
class TForm1;

// Hands the "Import from file" commands to the main window's controller,
// when the import is part of this build.
void wireImportCommands(MainController& controller);

// Makes the logger editor on "t+" and lets "Edit" show it; empty when the
// editor is not part of this build.
std::unique_ptr<QWidget> createLoggerEditor(TForm1& mainWindow, DatabaseSession& session);

} // namespace tplus::desktop
