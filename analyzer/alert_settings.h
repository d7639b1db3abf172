#pragma once

#include "leak_alerts.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace tplus::analyzer {

inline const char* const kAlertSettingsFileName = "alerts.ini";

// Who hears of a new leak, from "alerts.ini" of the program directory: one
// "name = value" a line, "#" begins a comment. No file, or neither sms nor
// mail (with an smtp server), means no alerts.
//   sms = NUMBER, NUMBER, ...     outbox lines, one a number
//   mail = ADDRESS, ...           one e-mail to all of them, through smtp
//   smtp = HOST:PORT              port 587 when none is given
//   user = NAME                   SMTP login (after STARTTLS)
//   password = SECRET             only from a file that others cannot read
//   from = ADDRESS                sender of the e-mails
//   quiet = HH:MM-HH:MM           alerts wait until the end of these hours
//   digest = HH:MM                a daily e-mail of the loggers in leak
//   tls = no                      a server without STARTTLS, logins in plain
//                                 text too (a relay on this machine)
//   timeout = 30                  seconds an SMTP exchange may take in all
//   certificate = FILE            PEM trusted besides the system authorities
struct AlertSettings {
    QStringList sms;
    QStringList mail;
    QString smtpHost;
    int smtpPort = 587;
    QString user;
    QString password;
    QString from;
    bool tls = true;
    int timeoutSeconds = 30;
    QString certificateFile;
    std::optional<QTime> quietFrom;
    std::optional<QTime> quietUntil;
    std::optional<QTime> digest;
    // What could not be used, each naming the file, line and value.
    QStringList problems;

    bool mailEnabled() const { return !mail.isEmpty() && !smtpHost.isEmpty(); }
    bool enabled() const { return !sms.isEmpty() || mailEnabled(); }
    // Where a leak raised now goes.
    db::AlertRecipients recipients() const;
    // Whether alerts wait at this time of day (hours may run past midnight).
    bool inQuietHours(const QTime& time) const;
    // The e-mail's sender: the setting, else the login, else a local name.
    QString sender() const;
};

// Never throws: a file that cannot be read is one of the problems, and there
// are no alerts.
AlertSettings loadAlertSettings(const QString& path);

} // namespace tplus::analyzer
