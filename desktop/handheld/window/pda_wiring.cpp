#include "pda_wiring.h"

#include "copy_progress_window.h"
#include "database_session.h"
#include "main_controller.h"
#include "main_window.h"
#include "pda_file_panel.h"

namespace tplus::desktop {

std::unique_ptr<PdaComponents> createPdaImport(MainController& controller, Dialogs& dialogs) {
    auto pda = std::make_unique<PdaComponents>();
    pda->link.setProgressFactory(copyProgressWindows());
    pda->import = makePdaPatrolImport(controller, dialogs, pda->link);
    return pda;
}

void attachPdaWindows(PdaComponents& pda, TForm1& mainWindow) {
    pda.panel = new PdaFilePanel(*pda.import, mainWindow.centralWidget());
    pda.builder = std::make_unique<TForm4>(mainWindow.controller().session().fixed(),
                                           pda.builderDialogs, pda.link);
    TForm4* builder = pda.builder.get();
    pda.builderDialogs.setParent(builder);
    // The run ends with the main window, whatever else is open.
    builder->setAttribute(Qt::WA_QuitOnClose, false);
    PdaPatrolImport* import = pda.import.get();
    mainWindow.setPdaCommands([import] { import->importAddingToDatabase(); },
                              [import] { import->importReplacingDatabase(); },
                              [builder] {
                                  builder->show();
                                  builder->raise();
                                  builder->activateWindow();
                              });
}

} // namespace tplus::desktop
