#include "alert_dispatch.h"

#include "alert_text.h"
#include "ansi_text_file.h"
#include "clock.h"
#include "day_count.h"
#include "io_error.h"
#include "leak_alerts.h"
#include "problem_sink.h"
#include "program_directory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSysInfo>
#include <QUuid>

Q_LOGGING_CATEGORY(lcAlerts, "analyzer.alerts", QtInfoMsg)

namespace tplus::analyzer {

AlertDispatch::AlertDispatch(db::Connection& connection, AlertSettings settings,
                             AlertMailer* mailer, QString outboxFolder)
    : m_connection(connection), m_settings(std::move(settings)), m_mailer(mailer),
      m_outbox(outboxFolder.isEmpty() ? programPath(QStringLiteral("outbox"))
                                      : std::move(outboxFolder)) {
    const QByteArray folder =
        QCryptographicHash::hash(QDir(m_outbox).absolutePath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(12);
    m_claimOwner = QSysInfo::machineHostName() + QLatin1Char(':') + QLatin1String(folder);
    m_claim = m_claimOwner + QLatin1Char(':') + QUuid::createUuid().toString(QUuid::Id128);
}

QString AlertDispatch::pendingFileName(qint64 alertId, const QString& claim) {
    return QLatin1Char('.') + alertOutboxFileName(alertId) + QLatin1Char('.') +
           claim.section(QLatin1Char(':'), -1) + QStringLiteral(".pending");
}

int AlertDispatch::mailClaimSeconds() const {
    // No exchange outlasts its time-out: past twice that its sender is gone.
    return 2 * m_settings.timeoutSeconds;
}

QString AlertDispatch::outbox(const QString& name) const {
    return QDir(m_outbox).filePath(name);
}

void AlertDispatch::problem(const QString& text, const QString& before, DispatchSummary& summary) {
    if (text == before)
        return; // told when it first happened
    summary.problems << text;
    reportProblem(lcAlerts(), text);
}

// The public name for a claimed file; a file already there holds the same lines.
void AlertDispatch::finishQueued(qint64 id, const QString& claim, const QList<QByteArray>& lines,
                                 DispatchSummary& summary) {
    const QString pending = outbox(pendingFileName(id, claim));
    const QString target = outbox(alertOutboxFileName(id));
    if (QFile::exists(pending)) {
        if (!QFile::exists(target) && !QFile::rename(pending, target))
            throw IoError(cannotCreateFileText(target, QStringLiteral("the rename failed")));
        QFile::remove(pending);
    } else if (!lines.isEmpty()) {
        writeRawLines(target, lines);
    }
    step(Step::OutboxFileNamed, id);
    db::markAlertQueued(m_connection, id, Clock::currentDateTime());
    ++summary.queued;
}

void AlertDispatch::recoverClaims(DispatchSummary& summary) {
    // Claims of this outbox that a stopped run left: the claim was made after
    // the private file was complete, so that file (or, once renamed, the
    // public one) holds the alert.
    for (const db::LeakAlert& alert : db::alertsClaimedNotQueued(m_connection)) {
        if (alert.smsClaim.section(QLatin1Char(':'), 0, -2) != m_claimOwner)
            continue; // another outbox's: its own analyzer finishes it
        finishQueued(alert.id, alert.smsClaim, {}, summary);
    }
    // Private files whose claim went to another run are no alert of theirs.
    const QDir dir(m_outbox);
    for (const QString& name :
         dir.entryList({QStringLiteral(".leak-alert-*.pending")}, QDir::Files | QDir::Hidden))
        if (!name.contains(m_claim.section(QLatin1Char(':'), -1)))
            QFile::remove(dir.filePath(name));
}

void AlertDispatch::queueSms(DispatchSummary& summary) {
    for (const db::LeakAlert& alert : db::alertsToQueue(m_connection)) {
        const QList<QByteArray> lines = alertOutboxLines(alert);
        if (!QDir().mkpath(m_outbox))
            throw IoError(
                cannotCreateFileText(m_outbox, QStringLiteral("Cannot create the folder")));
        const QString pending = outbox(pendingFileName(alert.id, m_claim));
        writeRawLines(pending, lines);
        step(Step::PendingWritten, alert.id);
        if (!db::claimAlertSms(m_connection, alert.id, m_claim)) {
            QFile::remove(pending); // another analyzer queued it
            continue;
        }
        step(Step::SmsClaimed, alert.id);
        finishQueued(alert.id, m_claim, lines, summary);
    }
}

void AlertDispatch::sendMails(DispatchSummary& summary, const QDateTime& now) {
    const QDateTime stale = now.addSecs(-mailClaimSeconds());
    for (const db::LeakAlert& alert : db::alertsToMail(m_connection, stale)) {
        if (!db::claimAlertMail(m_connection, alert.id, m_claim, now, stale))
            continue;
        step(Step::MailClaimed, alert.id);
        try {
            m_mailer->send(alertMail(alert, m_connection.spec().describe()));
        } catch (const AlertMailError& error) {
            const QString text =
                QStringLiteral("The e-mail of the leak alert of logger %1 did not go; it is "
                               "kept for the next pass: %2")
                    .arg(alert.reference, error.text());
            db::releaseAlertMail(m_connection, alert.id, text);
            problem(text, alert.mailFailure, summary);
            return; // the server would refuse the others the same way
        }
        step(Step::MailSent, alert.id);
        db::markAlertMailed(m_connection, alert.id, Clock::currentDateTime());
        ++summary.mailed;
    }
}

void AlertDispatch::sendDigest(DispatchSummary& summary, const QDateTime& now) {
    const int day = toDayNumber(now.date());
    if (!db::claimDigest(m_connection, day, m_claim, now, now.addSecs(-mailClaimSeconds())))
        return;
    const QList<db::LoggerInLeak> loggers = db::loggersInLeak(m_connection, now.addDays(-1));
    try {
        m_mailer->send(
            digestMail(loggers, now.date(), m_settings.mail, m_connection.spec().describe()));
    } catch (const AlertMailError& error) {
        const QString text =
            QStringLiteral("The daily digest of the loggers in leak did not go; it is tried "
                           "again at the next pass: %1")
                .arg(error.text());
        problem(text, db::releaseDigest(m_connection, day, text), summary);
        return;
    }
    db::markDigestSent(m_connection, day, Clock::currentDateTime());
    summary.digestSent = true;
}

DispatchSummary AlertDispatch::run() {
    DispatchSummary summary;
    recoverClaims(summary);
    const QDateTime now = Clock::currentDateTime();
    if (m_settings.inQuietHours(now.time())) {
        summary.held = true;
        return summary;
    }
    queueSms(summary);
    if (m_mailer && m_settings.mailEnabled()) {
        sendMails(summary, now);
        if (m_settings.digest && now.time() >= *m_settings.digest)
            sendDigest(summary, now);
    }
    return summary;
}

AlertSettings readAlertSettings(SettingsProblemLog& told) {
    const AlertSettings settings =
        loadAlertSettings(programPath(QString::fromLatin1(kAlertSettingsFileName)));
    told.tell(lcAlerts(), settings.problems);
    return settings;
}

bool alertsRecorded(db::Connection& connection, const AlertSettings& settings) {
    if (!settings.enabled())
        return false;
    bool table = false;
    try {
        table = connection.hasTable(QString::fromLatin1(db::kLeakAlertsTable));
    } catch (const db::DatabaseError&) {
        return false; // the pass meets the same database and says why
    }
    if (!table)
        reportProblem(lcAlerts(),
                      QStringLiteral("Database \"%1\" (%2) has no table %3: run \"tplus-db "
                                     "upgrade\". Until then no leak alert is raised")
                          .arg(connection.spec().alias, connection.spec().describe(),
                               QString::fromLatin1(db::kLeakAlertsTable)));
    return table;
}

DispatchSummary dispatchLeakAlerts(db::Connection& connection, const AlertSettings& settings) {
    SmtpAlertMailer mailer(settings);
    AlertDispatch dispatch(connection, settings, settings.mailEnabled() ? &mailer : nullptr);
    const DispatchSummary summary = dispatch.run();
    if (summary.queued || summary.mailed || summary.digestSent || summary.held)
        qCInfo(lcAlerts).noquote()
            << QStringLiteral("Leak alerts: %1 queued for SMS, %2 mailed%3%4")
                   .arg(summary.queued)
                   .arg(summary.mailed)
                   .arg(summary.digestSent ? QStringLiteral(", digest sent") : QString())
                   .arg(summary.held ? QStringLiteral(", held for the quiet hours") : QString());
    return summary;
}

} // namespace tplus::analyzer
