#include "component_wiring.h"

#include "main_controller.h"
#include "main_window.h"

#ifdef TPLUS_HAVE_PATROL_IMPORT
#include "patrol_import_commands.h"
#endif
#ifdef TPLUS_HAVE_LOGGER_EDITOR
#include "database_session.h"
#include "logger_editor_window.h"
#endif

#include <QWidget>

namespace tplus::desktop {

#ifdef TPLUS_HAVE_PATROL_IMPORT
namespace {

ImportFromFileOptions importOptions(const ImportCommandHooks& hooks) {
    ImportFromFileOptions options;
    options.confirmed = hooks.confirmed;
    options.refillList = hooks.refillList;
    options.launchBelquist = hooks.launchBelquist;
    return options;
}

} // namespace
#endif

void wireImportCommands(MainController& controller) {
#ifdef TPLUS_HAVE_PATROL_IMPORT
    controller.setImportCommands(
        [](Dialogs& dialogs, db::Connection& database, const ImportCommandHooks& hooks) {
            return importFromFileFixed(dialogs, database, importOptions(hooks));
        },
        [](Dialogs& dialogs, db::Connection& database, const ImportCommandHooks& hooks) {
            return importFromFileLiftAndShift(dialogs, database, importOptions(hooks));
        });
#else
    (void)controller;
#endif
}

std::unique_ptr<QWidget> createLoggerEditor(TForm1& mainWindow, DatabaseSession& session) {
#ifdef TPLUS_HAVE_LOGGER_EDITOR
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
#else
    (void)mainWindow;
    (void)session;
    return nullptr;
#endif
}

} // namespace tplus::desktop
