#include "mail_settings.h"

#include "ansi_text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tplus::gateway {

MailSettings loadMailSettings(const QString& path) {
    MailSettings settings;
    if (!QFileInfo::exists(path))
        return settings;
    const QStringList lines = readAnsiLines(path);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        auto problem = [&](const QString& what) {
            settings.problems << QStringLiteral("%1 line %2: %3: \"%4\"")
                                     .arg(QDir::toNativeSeparators(path))
                                     .arg(i + 1)
                                     .arg(what, line);
        };
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            problem(QStringLiteral("expected name = value"));
            continue;
        }
        const QString name = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        if (name == QLatin1String("timeout")) {
            bool ok = false;
            const int seconds = value.toInt(&ok);
            if (ok && seconds > 0)
                settings.exchangeSeconds = seconds;
            else
                problem(QStringLiteral("not a whole number of seconds above 0"));
        } else if (name == QLatin1String("certificate")) {
            const QString file =
                QDir::isRelativePath(value) ? QFileInfo(path).dir().filePath(value) : value;
            if (QFileInfo(file).isFile())
                settings.certificateFile = file;
            else
                problem(QStringLiteral("no such file"));
        } else if (name == QLatin1String("fingerprint")) {
            QString hex = value.toLower();
            hex.remove(QLatin1Char(':'));
            static const QRegularExpression sha256(QStringLiteral("^[0-9a-f]{64}$"));
            if (sha256.match(hex).hasMatch())
                settings.certificateSha256 = hex.toLatin1();
            else
                problem(QStringLiteral("not a SHA-256 fingerprint (64 hexadecimal digits)"));
        } else {
            problem(QStringLiteral("unknown setting"));
        }
    }
    return settings;
}

} // namespace tplus::gateway
