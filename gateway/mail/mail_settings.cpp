#include "mail_settings.h"

#include "named_settings.h"

#include <QRegularExpression>

#include <climits>

namespace tplus::gateway {

namespace {

// A data e-mail is well under a kilobyte; above the largest, one mail
// would hold a cycle's memory.
constexpr qint64 kSmallestSizeLimit = 1024;
constexpr qint64 kLargestSizeLimit = 64 * 1024 * 1024;

} // namespace

MailSettings loadMailSettings(const QString& path) {
    MailSettings settings;
    const NamedSettings file = NamedSettings::load(path, QStringLiteral("the mail settings file"));
    if (!file.unreadable().isEmpty())
        settings.problems << file.unreadable() +
                                 QStringLiteral("; the mail exchange takes its defaults");
    for (const NamedSetting& line : file.settings()) {
        auto problem = [&](const QString& what) { settings.problems << file.problem(line, what); };
        const QString& name = line.name;
        const QString& value = line.value;
        if (!line.named) {
            problem(QStringLiteral("expected name = value"));
        } else if (name == QLatin1String("timeout")) {
            if (const auto seconds = NamedSettings::seconds(value, INT_MAX))
                settings.exchangeSeconds = *seconds;
            else
                problem(QStringLiteral("not a whole number of seconds above 0"));
        } else if (name == QLatin1String("certificate")) {
            if (const QString certificate = file.certificate(value); !certificate.isEmpty())
                settings.certificateFile = certificate;
            else
                problem(NamedSettings::noSuchFile());
        } else if (name == QLatin1String("fingerprint")) {
            QString hex = value.toLower();
            hex.remove(QLatin1Char(':'));
            static const QRegularExpression sha256(QStringLiteral("^[0-9a-f]{64}$"));
            if (sha256.match(hex).hasMatch())
                settings.certificateSha256 = hex.toLatin1();
            else
                problem(QStringLiteral("not a SHA-256 fingerprint (64 hexadecimal digits)"));
        } else if (name == QLatin1String("size limit")) {
            bool ok = false;
            const qint64 bytes = value.toLongLong(&ok);
            if (ok && bytes >= kSmallestSizeLimit && bytes <= kLargestSizeLimit)
                settings.sizeLimit = bytes;
            else
                problem(QStringLiteral("not a number of bytes from %1 to %2")
                            .arg(kSmallestSizeLimit)
                            .arg(kLargestSizeLimit));
        } else if (name == QLatin1String("plain login")) {
            if (const auto yes = NamedSettings::yesOrNo(value))
                settings.plainLogin = *yes;
            else
                problem(QStringLiteral("not yes or no"));
        } else {
            problem(QStringLiteral("unknown setting"));
        }
    }
    return settings;
}

} // namespace tplus::gateway
