#pragma once

#include "device_file_copy.h"
#include "device_file_search.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tplus::desktop {

// What a copy shows while it runs: the progress window, or nothing.
class CopyProgress {
public:
    virtual ~CopyProgress() = default;
    virtual void step(int percent, const QString& label) = 0;
    // The operator closed the window: the copy is given up.
    virtual bool cancelled() const = 0;
};

// The handheld as the desktop manager reaches it: a folder tree below the
// root that "pda.ini" names. Listing and copies run off the window's thread
// and wait at most their time-out for the handheld; the link shows no
// messages, every failure is the false (or empty) result.
class DeviceLink {
public:
    using RootSource = std::function<QString()>;
    // The progress window for one copy, shown from creation until it is
    // destroyed; none when empty.
    using ProgressFactory =
        std::function<std::unique_ptr<CopyProgress>(const CopyFormProperties& properties)>;

    explicit DeviceLink(RootSource root = {}, ProgressFactory progress = {});

    // The entries found; nullopt when the handheld did not answer in time.
    std::optional<QList<DeviceFileInfo>> find(const DeviceFileSearch& search);
    bool copy(const DeviceFileCopy& copy);
    // Why the last copy failed, for the operator: empty after a success.
    QString lastCopyFailure() const { return m_lastCopyFailure; }

    void setProgressFactory(ProgressFactory progress) { m_progress = std::move(progress); }

private:
    RootSource m_root;
    ProgressFactory m_progress;
    QString m_lastCopyFailure;
};

// The handheld's folders of the patrol program.
inline const char* const kDeviceExportFolder = "\\My Documents\\Dazavivuz Export";
inline const char* const kDeviceImportFolder = "\\My Documents\\Dazavivuz Import";

} // namespace tplus::desktop
