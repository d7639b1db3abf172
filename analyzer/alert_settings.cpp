#include "alert_settings.h"

#include "named_settings.h"
#include "secret_file.h"

#include <QDir>
#include <QRegularExpression>
#include <QSysInfo>

namespace tplus::analyzer {

namespace {

std::optional<QTime> timeOfDay(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt());
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

QStringList items(const QString& value) {
    QStringList list;
    for (const QString& item : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            list << item.trimmed();
    return list;
}

bool isPhoneNumber(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\+?[0-9]{3,20}$"));
    return form.match(text).hasMatch();
}

bool isMailAddress(const QString& text) {
    // What an SMTP envelope takes as it is: no spaces, brackets or controls.
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]{1,64}@[A-Za-z0-9.-]{1,255}$"));
    return form.match(text).hasMatch();
}

} // namespace

db::AlertRecipients AlertSettings::recipients() const {
    return {sms, mailEnabled() ? mail : QStringList()};
}

bool AlertSettings::inQuietHours(const QTime& time) const {
    if (!quietFrom || !quietUntil)
        return false;
    if (*quietFrom < *quietUntil)
        return time >= *quietFrom && time < *quietUntil;
    return time >= *quietFrom || time < *quietUntil;
}

QString AlertSettings::sender() const {
    if (!from.isEmpty())
        return from;
    if (isMailAddress(user))
        return user;
    return QStringLiteral("tplus@") + QSysInfo::machineHostName();
}

AlertSettings loadAlertSettings(const QString& path) {
    AlertSettings settings;
    const NamedSettings file = NamedSettings::load(path, QStringLiteral("the alert settings file"));
    if (!file.unreadable().isEmpty())
        settings.problems << file.unreadable() + QStringLiteral("; no leak alerts in this pass");
    for (const NamedSetting& line : file.settings()) {
        const QString& name = line.name;
        const QString& value = line.value;
        // The password stays out of every message.
        const QString shown =
            name == QLatin1String("password") ? name + QStringLiteral(" = ...") : QString();
        auto problem = [&](const QString& what) {
            settings.problems << file.problem(line, what, shown);
        };
        if (!line.named) {
            problem(QStringLiteral("expected name = value"));
        } else if (name == QLatin1String("sms")) {
            for (const QString& number : items(value)) {
                if (isPhoneNumber(number))
                    settings.sms << number;
                else
                    problem(QStringLiteral("%1 is not a phone number").arg(number));
            }
        } else if (name == QLatin1String("mail")) {
            for (const QString& address : items(value)) {
                if (isMailAddress(address))
                    settings.mail << address;
                else
                    problem(QStringLiteral("%1 is not an e-mail address").arg(address));
            }
        } else if (name == QLatin1String("smtp")) {
            static const QRegularExpression form(
                QStringLiteral("^([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(:(\\d{1,5}))?$"));
            const QRegularExpressionMatch m = form.match(value);
            const int port = m.captured(3).isEmpty() ? 587 : m.captured(3).toInt();
            if (m.hasMatch() && port > 0 && port < 65536) {
                settings.smtpHost = m.captured(1);
                settings.smtpPort = port;
            } else {
                problem(QStringLiteral("expected HOST or HOST:PORT"));
            }
        } else if (name == QLatin1String("user")) {
            settings.user = value;
        } else if (name == QLatin1String("password")) {
            if (othersCanRead(path))
                problem(QStringLiteral("other users can read the file, so its password was not "
                                       "used; make it readable by its owner and group only "
                                       "(chmod 640)"));
            else
                settings.password = value;
        } else if (name == QLatin1String("from")) {
            if (isMailAddress(value))
                settings.from = value;
            else
                problem(QStringLiteral("not an e-mail address"));
        } else if (name == QLatin1String("quiet")) {
            const QStringList ends = value.split(QLatin1Char('-'));
            const auto from = ends.size() == 2 ? timeOfDay(ends.at(0)) : std::nullopt;
            const auto until = ends.size() == 2 ? timeOfDay(ends.at(1)) : std::nullopt;
            if (from && until && *from != *until) {
                settings.quietFrom = from;
                settings.quietUntil = until;
            } else {
                problem(QStringLiteral("expected HH:MM-HH:MM, two different times"));
            }
        } else if (name == QLatin1String("digest")) {
            if (const auto time = timeOfDay(value))
                settings.digest = time;
            else
                problem(QStringLiteral("expected HH:MM"));
        } else if (name == QLatin1String("tls")) {
            if (const auto yes = NamedSettings::yesOrNo(value))
                settings.tls = *yes;
            else
                problem(QStringLiteral("expected yes or no"));
        } else if (name == QLatin1String("timeout")) {
            if (const auto seconds = NamedSettings::seconds(value, 600))
                settings.timeoutSeconds = *seconds;
            else
                problem(QStringLiteral("not a whole number of seconds from 1 to 600"));
        } else if (name == QLatin1String("certificate")) {
            if (const QString certificate = file.certificate(value); !certificate.isEmpty())
                settings.certificateFile = certificate;
            else
                problem(NamedSettings::noSuchFile());
        } else {
            problem(QStringLiteral("unknown setting"));
        }
    }
    if (!settings.mail.isEmpty() && settings.smtpHost.isEmpty())
        settings.problems << QStringLiteral("%1: mail is set but smtp is not, so no e-mail goes")
                                 .arg(QDir::toNativeSeparators(path));
    return settings;
}

} // namespace tplus::analyzer
