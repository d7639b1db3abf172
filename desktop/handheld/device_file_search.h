#pragma once

#include <QDateTime>
#include <QFlags>
#include <QList>
#include <QString>

namespace tplus::desktop {

// ffReadOnly, ffHidden, ffDirectory, ffArchive. On the folder tree: no write
// permission, a name that begins with ".", a folder, a plain file.
enum class DeviceAttribute { ReadOnly = 0x1, Hidden = 0x2, Directory = 0x4, Archive = 0x8 };
Q_DECLARE_FLAGS(DeviceAttributes, DeviceAttribute)
Q_DECLARE_OPERATORS_FOR_FLAGS(DeviceAttributes)

// One listed entry (TCEFileInfo).
struct DeviceFileInfo {
    QString fileName; // bare, or the device path with includeDirectory
    DeviceAttributes attributes;
    qint64 fileSize = 0;
    QDateTime creationTime;
    QDateTime lastAccessTime;
    QDateTime lastWriteTime;
};

// A listing of one device folder (TCEFindFile). An entry is listed only when
// it has every attribute asked for; none asked lists all. The filter's
// wildcards match without regard to case, as on the handheld.
struct DeviceFileSearch {
    QString directory; // a device path, "\My Documents\Dazavivuz Export"
    QString filter = QStringLiteral("*.*");
    DeviceAttributes attributes;
    bool recurse = false;
    bool includeDirectory = false;
    int timeOut = 500; // ms to reach the handheld

    // Runs on the folder tree below root (no waiting, no thread). Entries in
    // name order, without regard to case: the folder tree has no order of
    // its own to keep.
    QList<DeviceFileInfo> listBelow(const QString& root) const;
};

} // namespace tplus::desktop
