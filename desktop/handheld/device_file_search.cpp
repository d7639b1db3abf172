#include "device_file_search.h"

#include "device_path.h"

#include <QDir>
#include <QFileInfo>

namespace tplus::desktop {

namespace {

DeviceAttributes attributesOf(const QFileInfo& entry) {
    DeviceAttributes attributes;
    if (!(entry.permissions() & QFile::WriteOwner))
        attributes |= DeviceAttribute::ReadOnly;
    if (entry.fileName().startsWith(QLatin1Char('.')))
        attributes |= DeviceAttribute::Hidden;
    if (entry.isDir())
        attributes |= DeviceAttribute::Directory;
    else
        attributes |= DeviceAttribute::Archive;
    return attributes;
}

DeviceFileInfo infoOf(const QFileInfo& entry, const QString& name) {
    DeviceFileInfo info;
    info.fileName = name;
    info.attributes = attributesOf(entry);
    info.fileSize = entry.isDir() ? 0 : entry.size();
    info.creationTime =
        entry.birthTime().isValid() ? entry.birthTime() : entry.metadataChangeTime();
    info.lastAccessTime = entry.lastRead();
    info.lastWriteTime = entry.lastModified();
    return info;
}

void listFolder(const QString& local, const QString& devicePath, const DeviceFileSearch& search,
                QList<DeviceFileInfo>& out) {
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    QDir folder(local);
    for (const QFileInfo& entry : folder.entryInfoList({search.filter}, all, order)) {
        const DeviceFileInfo info = infoOf(
            entry, search.includeDirectory ? devicePath + entry.fileName() : entry.fileName());
        if ((info.attributes & search.attributes) == search.attributes)
            out.append(info);
    }
    if (!search.recurse)
        return;
    for (const QFileInfo& sub : folder.entryInfoList(all & ~QDir::Files, order))
        listFolder(sub.filePath(), devicePath + sub.fileName() + QLatin1Char('\\'), search, out);
}

} // namespace

QList<DeviceFileInfo> DeviceFileSearch::listBelow(const QString& root) const {
    QList<DeviceFileInfo> found;
    const std::optional<QString> local = localDevicePath(root, directory);
    if (!local || !QFileInfo(*local).isDir())
        return found;
    QString devicePath = directory;
    if (!devicePath.endsWith(QLatin1Char('\\')))
        devicePath += QLatin1Char('\\');
    listFolder(*local, devicePath, *this, found);
    return found;
}

} // namespace tplus::desktop
