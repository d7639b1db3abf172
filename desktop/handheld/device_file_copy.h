#pragma once

#include <QString>

namespace tplus::desktop {

class OffThreadJob;

enum class CopyOperation { coCopyDesktopToCE, coCopyCEToDesktop };

// The progress window's properties (FormProperties).
struct CopyFormProperties {
    QString caption = QStringLiteral("Copying files ...");
    QString labelCaption = QStringLiteral("Copy file : ");
    bool progress = true;
    bool sysMenu = true; // the close box; closing it gives the copy up
    bool visible = true;
};

inline constexpr qint64 kCopyChunkBytes = 16384;

// One copy between the desktop and the handheld (TCEFileOperations). The
// device side is a path with "\" below the handheld's root.
struct DeviceFileCopy {
    CopyOperation operation = CopyOperation::coCopyCEToDesktop;
    QString sourceFilename;
    QString targetFilename;
    int timeOut = 5000; // ms to reach the handheld, and the longest wait for a chunk
    CopyFormProperties formProperties;

    // The copy itself, on the worker's thread: 16384-byte chunks, the progress
    // after each, into a temporary file beside the target that is renamed
    // over it only when complete and not abandoned. A failure sets why.
    bool runOn(OffThreadJob& job, const QString& root, QString* why = nullptr) const;
};

} // namespace tplus::desktop
