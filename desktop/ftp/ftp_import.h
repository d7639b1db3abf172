#pragma once

#include "background_transfer.h"
#include "dialogs.h"
#include "ftp_client.h"
#include "main_controller.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace tplus::desktop {

inline const char* const kFtpMisconfigured = "The FTP server is not configured or misconfigured";
inline const char* const kFtpReplaceQuestion = "WARNING: you will loose all te data, continue?";
inline const char* const kSelectFileCaption = "Select File";
inline const char* const kPleaseWaitCaption = "Please wait...";
inline const char* const kPatrolFileWildcard = "*.csv";
// Downloads land here, in the program directory, and are deleted after the import.
inline const char* const kFtpDownloadFolder = "ftp";

// The FTP file panel: its caption, the remote names and the name to fetch.
struct FtpFilePanelState {
    bool visible = false;
    QString caption = QString::fromLatin1(kSelectFileCaption);
    QStringList names;
    QString fileName;
};

// "Import from FTP" of both modes and the FTP file panel's "OK" and "Cancel".
// The connection is open from the listing until "OK" or "Cancel". A file
// is imported only once it has been downloaded completely: a failure before
// that leaves both databases as they were (also the lift and shift one,
// which the import replaces).
class FtpImport : public QObject {
    Q_OBJECT
public:
    FtpImport(MainController& controller, Dialogs& dialogs, FtpClient& client,
              QObject* parent = nullptr);
    ~FtpImport() override;

    // Where the listing and the download show their progress; none by default.
    void setTransferDisplay(TransferDisplay* display) { m_display = display; }

    // "Import from FTP" of the current mode's menu.
    void importFromFtp();
    // The panel's "OK" with the text of the list's edit field.
    void fetchAndImport(const QString& fileName);
    // The panel's "Cancel".
    void cancel();

    const FtpFilePanelState& panel() const { return m_panel; }

signals:
    void changed();

private:
    void listServer();
    QString download(const QString& name);
    void importDownloaded(const QString& name, const QString& path);
    void endWithout(const QString& message);
    void closePanel();

    MainController& m_controller;
    Dialogs& m_dialogs;
    FtpClient& m_client;
    TransferDisplay* m_display = nullptr;
    FtpFilePanelState m_panel;
    OperatingMode m_commandMode = OperatingMode::Fixed;
};

} // namespace tplus::desktop
