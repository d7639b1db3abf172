#pragma once

#include "alert_settings.h"
#include "alert_text.h"
#include "error.h"

namespace tplus::analyzer {

// An e-mail that did not go: its text says why, never with the password.
class AlertMailError : public Error {
public:
    using Error::Error;
};

// Sends the alerts' e-mails.
class AlertMailer {
public:
    virtual ~AlertMailer() = default;
    // Throws AlertMailError when the server did not take the message.
    virtual void send(const AlertMail& mail) = 0;
};

// Through the SMTP server of alerts.ini on VMime: STARTTLS before anything
// else unless "tls = no", the login when a user is set, every wait on the
// server within the time-out.
class SmtpAlertMailer : public AlertMailer {
public:
    explicit SmtpAlertMailer(AlertSettings settings);
    void send(const AlertMail& mail) override;

private:
    AlertSettings m_settings;
};

} // namespace tplus::analyzer
