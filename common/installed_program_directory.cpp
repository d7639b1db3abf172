#include "installed_program_directory.h"

#include <QDir>
#include <QFile>

namespace tplus {

namespace {

// A shell or systemd assignment's value: one pair of quotes around it is not
// part of the path.
QString unquoted(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

bool isSystemProgramFolder(const QString& executableDir) {
    const QString dir = QDir::cleanPath(executableDir);
    return dir == QLatin1String("/usr") || dir.startsWith(QLatin1String("/usr/"));
}

QString installedProgramDirectory(const QString& defaultsFile) {
    QString named;
    QFile file(defaultsFile);
    // A settings file of a few lines; anything longer is not ours to read whole.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QByteArray text = file.read(64 * 1024);
        for (const QString& raw : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
            QString line = raw.trimmed();
            if (line.startsWith(QLatin1String("export ")))
                line = line.mid(7).trimmed();
            if (!line.startsWith(QLatin1String("TPLUS_HOME=")))
                continue;
            const QString value = unquoted(line.mid(11));
            if (QDir::isAbsolutePath(value))
                named = QDir::cleanPath(value);
        }
    }
    return named.isEmpty() ? QString::fromLatin1(kInstalledProgramDirectory) : named;
}

} // namespace tplus
