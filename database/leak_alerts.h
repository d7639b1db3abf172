#pragma once

#include "connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tplus::db {

inline const char* const kLeakAlertsTable = "leak_alerts";
inline const char* const kAlertDigestsTable = "alert_digests";

// Where the alert of a new leak goes: the numbers for the outbox and the
// addresses of the e-mail, as alerts.ini says at the moment of the leak.
struct AlertRecipients {
    QStringList sms;
    QStringList mail;
    bool any() const { return !sms.isEmpty() || !mail.isEmpty(); }
};

// The status codes that the "Leak" list shows: leak, and leak and missed.
bool isLeakCode(const QVariant& estado);

// One alert as its row holds it.
struct LeakAlert {
    qint64 id = 0;
    QDateTime raisedAt;
    qint64 serial = 0;
    QString reference;
    int level = 0;
    int spread = 0;
    int day = 0; // day number of the reading
    QString coordx;
    QString coordy;
    QStringList sms;
    QStringList mail;
    QString smsClaim;        // who writes its outbox file
    QDateTime smsQueuedAt;   // its outbox file is in place
    QString mailClaim;       // who sends its e-mail
    QDateTime mailClaimedAt; // since when
    QDateTime mailSentAt;
    QString mailFailure; // why the last try failed
};

// Records the alert inside the transaction that stores the reading which
// made the logger a leak. Throws DatabaseError.
void recordLeakAlert(Connection& connection, const LeakAlert& alert);

// Alerts still to put in the outbox (no claim yet), oldest first.
QList<LeakAlert> alertsToQueue(Connection& connection);
// Claimed but not yet known to be in an outbox.
QList<LeakAlert> alertsClaimedNotQueued(Connection& connection);
// Whether this claim took the alert's SMS (no one had it).
bool claimAlertSms(Connection& connection, qint64 id, const QString& claim);
void markAlertQueued(Connection& connection, qint64 id, const QDateTime& at);

// E-mails still to send whose claim is free or older than staleBefore.
QList<LeakAlert> alertsToMail(Connection& connection, const QDateTime& staleBefore);
bool claimAlertMail(Connection& connection, qint64 id, const QString& claim, const QDateTime& now,
                    const QDateTime& staleBefore);
void markAlertMailed(Connection& connection, qint64 id, const QDateTime& at);
// Frees the claim and keeps why the send failed.
void releaseAlertMail(Connection& connection, qint64 id, const QString& failure);

// The alerts that went out, newest first, for the operator's list.
QList<LeakAlert> sentAlerts(Connection& connection, int limit = 500);
// Alerts in the table, and those whose SMS or e-mail still waits.
struct AlertCounts {
    int raised = 0;
    int waiting = 0;
};
AlertCounts alertCounts(Connection& connection);

// The daily digest: one row a day, claimed like an alert's e-mail.
// Whether this claim took the day's digest.
bool claimDigest(Connection& connection, int day, const QString& claim, const QDateTime& now,
                 const QDateTime& staleBefore);
void markDigestSent(Connection& connection, int day, const QDateTime& at);
// Frees the claim; returns the failure recorded before this one.
QString releaseDigest(Connection& connection, int day, const QString& failure);

// The loggers in leak now, for the digest.
struct LoggerInLeak {
    qint64 serial = 0;
    QString reference;
    int level = 0;
    int spread = 0;
    std::optional<int> day;
    QString coordx;
    QString coordy;
    bool alertedSince = false; // an alert was raised after the given time
};
QList<LoggerInLeak> loggersInLeak(Connection& connection, const QDateTime& alertedAfter);

} // namespace tplus::db
