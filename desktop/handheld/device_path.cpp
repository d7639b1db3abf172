#include "device_path.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace tplus::desktop {

bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            return false;
    return true;
}

namespace {

// The entry of folder named like part: exactly, else without regard to case.
QString matchingEntry(const QString& folder, const QString& part) {
    if (QFileInfo::exists(folder + QLatin1Char('/') + part))
        return part;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(part, Qt::CaseInsensitive) == 0)
            return entry;
    return part;
}

} // namespace

std::optional<QString> localDevicePath(const QString& root, const QString& devicePath) {
    QString local = QDir::cleanPath(root);
    for (const QString& part : devicePath.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (!isPlainFileName(part))
            return std::nullopt;
        local += QLatin1Char('/') + matchingEntry(local, part);
    }
    return local;
}

QString lastPathPart(const QString& path) {
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

} // namespace tplus::desktop
