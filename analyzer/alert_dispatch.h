#pragma once

#include "alert_mailer.h"
#include "alert_settings.h"
#include "connection.h"
#include "settings_problem_log.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tplus::analyzer {

struct DispatchSummary {
    int queued = 0; // alerts whose outbox file was put in place
    int mailed = 0; // alerts whose e-mail the server took
    bool digestSent = false;
    bool held = false;    // quiet hours: everything waits
    QStringList problems; // told once each, on standard error
};

// After the readings are committed: every leak alert of the table that has
// not gone out goes now. The SMS of an alert is first written under a
// private name in the outbox, then claimed in the table (only one writer
// wins the claim), then given its public name, which is the alert's: a file
// written again never makes a second SMS. The e-mail is claimed for a while,
// sent, and marked; a failure frees it for the next pass, its reason kept in
// the table so that it is told once. Within quiet hours nothing goes out.
class AlertDispatch {
public:
    // The points between the steps of one alert, for tests that stop there.
    enum class Step { PendingWritten, SmsClaimed, OutboxFileNamed, MailClaimed, MailSent };

    // mailer: null when there is no SMTP server. outboxFolder: empty for the
    // folder "outbox" of the program directory.
    AlertDispatch(db::Connection& connection, AlertSettings settings, AlertMailer* mailer,
                  QString outboxFolder = {});

    void setStepHook(std::function<void(Step, qint64 alertId)> hook) { m_hook = std::move(hook); }

    // Throws db::DatabaseError when the table cannot be read or written, or
    // IoError when the outbox cannot take a file.
    DispatchSummary run();

    // The private name of an alert's file while it is being queued.
    static QString pendingFileName(qint64 alertId, const QString& claim);
    // How long a claim on an e-mail holds before another may take it over.
    int mailClaimSeconds() const;

private:
    void recoverClaims(DispatchSummary& summary);
    void queueSms(DispatchSummary& summary);
    void sendMails(DispatchSummary& summary, const QDateTime& now);
    void sendDigest(DispatchSummary& summary, const QDateTime& now);
    void finishQueued(qint64 id, const QString& claim, const QList<QByteArray>& lines,
                      DispatchSummary& summary);
    void problem(const QString& text, const QString& before, DispatchSummary& summary);
    void step(Step s, qint64 id) {
        if (m_hook)
            m_hook(s, id);
    }
    QString outbox(const QString& name) const;

    db::Connection& m_connection;
    AlertSettings m_settings;
    AlertMailer* m_mailer;
    QString m_outbox;
    QString m_claimOwner; // this machine and program directory
    QString m_claim;      // m_claimOwner and this run
    std::function<void(Step, qint64)> m_hook;
};

// The alerts.ini of the program directory, read for one pass: its problems
// told through told (once a run however often it is read), and no alerts
// when it cannot be read.
AlertSettings readAlertSettings(SettingsProblemLog& told);
// Whether this pass raises and sends leak alerts: the settings ask for them
// and the database keeps them (when it does not, says so once for the pass).
bool alertsRecorded(db::Connection& connection, const AlertSettings& settings);
// The dispatch of one pass with the SMTP server of the settings; its
// problems reported, its summary logged.
DispatchSummary dispatchLeakAlerts(db::Connection& connection, const AlertSettings& settings);

} // namespace tplus::analyzer
