#include "secret_file.h"

#include <QDir>
#include <QFile>

namespace tplus {

bool othersCanRead(const QString& path) {
    return QFile::permissions(path) & QFileDevice::ReadOther;
}

QString secretFileRefusal(const QString& path, const QString& secret) {
    if (!QFile::exists(path) || !othersCanRead(path))
        return QString();
    const QString file = QDir::toNativeSeparators(path);
    return QStringLiteral("%1 holds %2 and other users can read it: it was not used. Make it "
                          "unreadable for others (chmod o-rwx %1)")
        .arg(file, secret);
}

} // namespace tplus
