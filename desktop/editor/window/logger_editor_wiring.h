#pragma once

#include <memory>

class QWidget;

namespace tplus::desktop {

class DatabaseSession;
class TForm1;

// Makes the logger editor on "t+" and lets "Edit" show it.
std::unique_ptr<QWidget> createLoggerEditor(TForm1& mainWindow, DatabaseSession& session);

} // namespace tplus::desktop
