#pragma once

#include "device_link.h"
#include "dialogs.h"
#include "patrol_import_commands.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tplus::desktop {

class DatabaseSession;

inline const char* const kPdaNotConnectedNotice =
    " ActiveSync must be installed and the PDA connected in order to process the files from the "
    "PDA";
inline const char* const kLoseAllDataQuestion = "WARNING: you will loose all te data, continue?";
inline const char* const kTransferErrorNotice = "Transfer error";
inline const char* const kTransferSuccessfulNotice = "Transfer Successful";
inline const char* const kPatrolFolder = "Patrullas";

inline constexpr int kPdaSearchTimeOutMs = 500;
inline constexpr int kPdaCopyTimeOutMs = 5000;

// The two "Import from PDA" commands and the PDA file panel ("Select File",
// the list of the handheld's patrol files, "OK", "Cancel") without widgets.
// The import goes into the database of the mode current when the command
// was given; the window's part (refillList, launchBelquist) comes in the
// hooks, whose confirmed is not used. The lift and shift command empties
// that database only once a file has been chosen and copied: a handheld that
// is not there, or a "Cancel", leaves the data as it was.
class PdaPatrolImport : public QObject {
    Q_OBJECT
public:
    PdaPatrolImport(DatabaseSession& session, Dialogs& dialogs, DeviceLink& link,
                    ImportCommandHooks hooks = {}, QObject* parent = nullptr);

    // "Fixed DataBase" > "Patrol Data" > "Import from PDA".
    void importAddingToDatabase();
    // "Lift and Shift DataBase" > "Patrol Data" > "Import from PDA", also the
    // start with the parameter "i".
    void importReplacingDatabase();

    // CargardesdePDA: lists the handheld's patrol files into the panel.
    bool CargardesdePDA() { return listDeviceFiles() && showPanel(); }

    // The panel.
    bool panelVisible() const { return m_panelVisible; }
    const QStringList& fileNames() const { return m_fileNames; }
    const QString& chosenName() const { return m_chosen; }
    void choose(const QString& name);
    void acceptPanel(); // "OK"
    void cancelPanel(); // "Cancel"

signals:
    void changed();

private:
    bool listDeviceFiles();
    bool showPanel();
    // What became of the data when nothing was imported.
    QString nothingImported() const;
    void importCopy(const QString& localPath);

    DatabaseSession& m_session;
    Dialogs& m_dialogs;
    DeviceLink& m_link;
    ImportCommandHooks m_hooks;

    QStringList m_fileNames;
    QString m_chosen;
    bool m_panelVisible = false;
    QString m_targetAlias;
    bool m_emptyBeforeImport = false;
};

} // namespace tplus::desktop

namespace tplus::desktop {

class MainController;

// The commands as the main window runs them: on its session, with its
// "All Tarvolin" refill, and as the lift and shift import of the start with
// the parameter "i".
std::unique_ptr<PdaPatrolImport> makePdaPatrolImport(MainController& controller, Dialogs& dialogs,
                                                     DeviceLink& link);

} // namespace tplus::desktop
