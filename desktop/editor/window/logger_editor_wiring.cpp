#include "logger_editor_wiring.h"

#include "database_session.h"
#include "logger_editor_window.h"
#include "main_controller.h"
#include "main_window.h"

#include <QWidget>

namespace tplus::desktop {

std::unique_ptr<QWidget> createLoggerEditor(TForm1& mainWindow, DatabaseSession& session) {
    auto editor = std::make_unique<TForm5>(session.fixed());
    TForm5* shown = editor.get();
    // The run ends with the main window, whatever else is open.
    shown->setAttribute(Qt::WA_QuitOnClose, false);
    MainController* controller = &mainWindow.controller();
    QObject::connect(shown, &TForm5::loggersChanged, controller,
                     [controller] { controller->refillAllTarvolin(); });
    mainWindow.setEditorOpener([shown] {
        shown->show();
        shown->raise();
        shown->activateWindow();
    });
    return editor;
}

} // namespace tplus::desktop
