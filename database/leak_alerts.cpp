#include "leak_alerts.h"

#include "statement_steps.h"

namespace tplus::db {

namespace {

// Local times as text in an order that sorts as the times do.
QVariant timeParam(const QDateTime& time) {
    return time.isValid() ? QVariant(time.toString(Qt::ISODate))
                          : QVariant(QMetaType(QMetaType::QString));
}

QDateTime timeOf(const Query& row, int column) {
    return row.isNull(column) ? QDateTime()
                              : QDateTime::fromString(row.asText(column), Qt::ISODate);
}

QStringList listOf(const QString& text) {
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

const char* const kAlertColumns =
    "SELECT id, raised_at, nserie, referencia_gis, nivel, dispersion, fecha, coordx, coordy, "
    "sms_to, mail_to, sms_claim, sms_queued_at, mail_claim, mail_claimed_at, mail_sent_at, "
    "mail_failure FROM leak_alerts ";

QList<LeakAlert> alertsOf(Connection& connection, const QString& condition,
                          const QVariantList& params = {}) {
    QList<LeakAlert> alerts;
    for (Query row = connection.query(QString::fromLatin1(kAlertColumns) + condition, params);
         !row.eof(); row.next()) {
        LeakAlert a;
        a.id = row.asInteger(0);
        a.raisedAt = timeOf(row, 1);
        a.serial = row.asInteger(2);
        a.reference = row.asText(3);
        a.level = static_cast<int>(row.asInteger(4));
        a.spread = static_cast<int>(row.asInteger(5));
        a.day = static_cast<int>(row.asInteger(6));
        a.coordx = row.asText(7);
        a.coordy = row.asText(8);
        a.sms = listOf(row.asText(9));
        a.mail = listOf(row.asText(10));
        a.smsClaim = row.asText(11);
        a.smsQueuedAt = timeOf(row, 12);
        a.mailClaim = row.asText(13);
        a.mailClaimedAt = timeOf(row, 14);
        a.mailSentAt = timeOf(row, 15);
        a.mailFailure = row.asText(16);
        alerts.append(a);
    }
    return alerts;
}

} // namespace

bool isLeakCode(const QVariant& estado) {
    bool ok = false;
    const int code = estado.toInt(&ok);
    return !estado.isNull() && ok && (code == 1 || code == 3);
}

void recordLeakAlert(Connection& connection, const LeakAlert& a) {
    ejecutaSQL(connection,
               QStringLiteral("INSERT INTO leak_alerts (raised_at, nserie, referencia_gis, nivel, "
                              "dispersion, fecha, coordx, coordy, sms_to, mail_to) VALUES "
                              "(?,?,?,?,?,?,?,?,?,?)"),
               {timeParam(a.raisedAt), a.serial, a.reference, a.level, a.spread, a.day, a.coordx,
                a.coordy, a.sms.join(QLatin1Char(',')), a.mail.join(QLatin1Char(','))},
               QStringLiteral("Cannot record the leak alert of logger %1").arg(a.serial));
}

QList<LeakAlert> alertsToQueue(Connection& connection) {
    return alertsOf(connection,
                    QStringLiteral("WHERE sms_to <> '' AND sms_claim IS NULL ORDER BY id"));
}

QList<LeakAlert> alertsClaimedNotQueued(Connection& connection) {
    return alertsOf(connection, QStringLiteral("WHERE sms_claim IS NOT NULL AND sms_queued_at "
                                               "IS NULL ORDER BY id"));
}

bool claimAlertSms(Connection& connection, qint64 id, const QString& claim) {
    return ejecutaSQL(connection,
                      QStringLiteral("UPDATE leak_alerts SET sms_claim = ? WHERE id = ? AND "
                                     "sms_claim IS NULL"),
                      {claim, id}, QStringLiteral("Cannot claim leak alert %1").arg(id)) == 1;
}

void markAlertQueued(Connection& connection, qint64 id, const QDateTime& at) {
    ejecutaSQL(connection, QStringLiteral("UPDATE leak_alerts SET sms_queued_at = ? WHERE id = ?"),
               {timeParam(at), id}, QStringLiteral("Cannot mark leak alert %1 queued").arg(id));
}

QList<LeakAlert> alertsToMail(Connection& connection, const QDateTime& staleBefore) {
    return alertsOf(connection,
                    QStringLiteral("WHERE mail_to <> '' AND mail_sent_at IS NULL AND (mail_claim "
                                   "IS NULL OR mail_claimed_at < ?) ORDER BY id"),
                    {timeParam(staleBefore)});
}

bool claimAlertMail(Connection& connection, qint64 id, const QString& claim, const QDateTime& now,
                    const QDateTime& staleBefore) {
    return ejecutaSQL(connection,
                      QStringLiteral("UPDATE leak_alerts SET mail_claim = ?, mail_claimed_at = ? "
                                     "WHERE id = ? AND mail_sent_at IS NULL AND (mail_claim IS "
                                     "NULL OR mail_claimed_at < ?)"),
                      {claim, timeParam(now), id, timeParam(staleBefore)},
                      QStringLiteral("Cannot claim the e-mail of leak alert %1").arg(id)) == 1;
}

void markAlertMailed(Connection& connection, qint64 id, const QDateTime& at) {
    ejecutaSQL(connection,
               QStringLiteral("UPDATE leak_alerts SET mail_sent_at = ?, mail_failure = NULL "
                              "WHERE id = ?"),
               {timeParam(at), id}, QStringLiteral("Cannot mark leak alert %1 mailed").arg(id));
}

void releaseAlertMail(Connection& connection, qint64 id, const QString& failure) {
    ejecutaSQL(connection,
               QStringLiteral("UPDATE leak_alerts SET mail_claim = NULL, mail_claimed_at = NULL, "
                              "mail_failure = ? WHERE id = ?"),
               {failure, id}, QStringLiteral("Cannot free the e-mail of leak alert %1").arg(id));
}

QList<LeakAlert> sentAlerts(Connection& connection, int limit) {
    return alertsOf(connection,
                    QStringLiteral("WHERE sms_queued_at IS NOT NULL OR mail_sent_at IS NOT NULL "
                                   "ORDER BY id DESC LIMIT %1")
                        .arg(limit));
}

AlertCounts alertCounts(Connection& connection) {
    const Query row = connection.query(QStringLiteral(
        "SELECT COUNT(*), SUM(CASE WHEN (sms_to <> '' AND sms_queued_at IS NULL) OR (mail_to "
        "<> '' AND mail_sent_at IS NULL) THEN 1 ELSE 0 END) FROM leak_alerts"));
    return {static_cast<int>(row.asInteger(0)), static_cast<int>(row.asInteger(1))};
}

bool claimDigest(Connection& connection, int day, const QString& claim, const QDateTime& now,
                 const QDateTime& staleBefore) {
    // Two analyzers may both find the day missing: the key keeps one row.
    if (!consultaValor(connection, QStringLiteral("SELECT day FROM alert_digests WHERE day = ?"),
                       {day})) {
        connection.setQuietRefusals(true);
        connection.exec(QStringLiteral("INSERT INTO alert_digests (day) VALUES (?)"), {day});
        connection.setQuietRefusals(false);
    }
    return ejecutaSQL(connection,
                      QStringLiteral("UPDATE alert_digests SET claim = ?, claimed_at = ? WHERE "
                                     "day = ? AND sent_at IS NULL AND (claim IS NULL OR "
                                     "claimed_at < ?)"),
                      {claim, timeParam(now), day, timeParam(staleBefore)},
                      QStringLiteral("Cannot claim the digest of day %1").arg(day)) == 1;
}

void markDigestSent(Connection& connection, int day, const QDateTime& at) {
    ejecutaSQL(connection,
               QStringLiteral("UPDATE alert_digests SET sent_at = ?, failure = NULL WHERE day = ?"),
               {timeParam(at), day}, QStringLiteral("Cannot mark the digest of day %1").arg(day));
}

QString releaseDigest(Connection& connection, int day, const QString& failure) {
    const QString before =
        consultaValor(connection, QStringLiteral("SELECT failure FROM alert_digests WHERE day = ?"),
                      {day})
            .value_or(QVariant())
            .toString();
    ejecutaSQL(connection,
               QStringLiteral("UPDATE alert_digests SET claim = NULL, claimed_at = NULL, failure "
                              "= ? WHERE day = ?"),
               {failure, day}, QStringLiteral("Cannot free the digest of day %1").arg(day));
    return before;
}

QList<LoggerInLeak> loggersInLeak(Connection& connection, const QDateTime& alertedAfter) {
    QList<LoggerInLeak> loggers;
    for (Query row = connection.query(
             QStringLiteral("SELECT nserie, referencia_gis, nivel, dispersion, fecha, coordx, "
                            "coordy, EXISTS (SELECT 1 FROM leak_alerts a WHERE a.nserie = "
                            "Tarvolin.nserie AND a.raised_at > ?) FROM Tarvolin WHERE estado IN "
                            "(1, 3) ORDER BY tplus_fold(referencia_gis), referencia_gis, n"),
             {timeParam(alertedAfter)});
         !row.eof(); row.next()) {
        LoggerInLeak l;
        l.serial = row.asInteger(0);
        l.reference = row.asText(1);
        l.level = static_cast<int>(row.asInteger(2));
        l.spread = static_cast<int>(row.asInteger(3));
        l.day = dayValue(row.value(4));
        l.coordx = row.asText(5);
        l.coordy = row.asText(6);
        l.alertedSince = row.asBool(7);
        loggers.append(l);
    }
    return loggers;
}

} // namespace tplus::db
