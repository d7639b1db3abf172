#include "alert_text.h"

#include "ansi_text_file.h"
#include "day_count.h"
#include "gis_export.h"
#include "gsm_alphabet.h"
#include "leak_alert_files.h"
#include "short_date.h"

#include <QCryptographicHash>

namespace tplus::analyzer {

namespace {

// Each character the GSM alphabet cannot carry becomes "?".
QString gsmSafe(const QString& text) {
    QString safe;
    for (const QChar c : text)
        safe += toGsmText(toAnsi(QString(c))).ok() ? QString(c) : QStringLiteral("?");
    return safe;
}

// Counted a character at a time: a text beyond one SMS has no septets at all.
int septets(const QString& text) {
    int n = 0;
    for (const QChar c : text)
        n += static_cast<int>(toGsmText(toAnsi(QString(c))).septets.size());
    return n;
}

QString positionText(const QString& coordx, const QString& coordy) {
    const std::optional<db::Position> p = db::storedPosition(coordx, coordy);
    return p ? QStringLiteral("%1,%2").arg(db::coordinateText(p->latitude),
                                           db::coordinateText(p->longitude))
             : QStringLiteral("no position");
}

// The host part of a message id: the same database gives the same one.
QString messageIdOf(const QString& what, const QString& databaseName) {
    const QByteArray where =
        QCryptographicHash::hash(databaseName.toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QStringLiteral("%1.%2@tplus").arg(what, QLatin1String(where));
}

QString dayText(std::optional<int> day) {
    return day ? shortDateText(fromDayNumber(*day)) : QStringLiteral("no day");
}

} // namespace

QByteArray alertSmsText(const db::LeakAlert& a) {
    const std::optional<db::Position> placed = db::storedPosition(a.coordx, a.coordy);
    const QString rest =
        QStringLiteral(" serial %1 level %2 spread %3 day %4%5")
            .arg(a.serial)
            .arg(a.level)
            .arg(a.spread)
            .arg(dayText(a.day), (placed ? QStringLiteral(" at ") : QStringLiteral(", ")) +
                                     positionText(a.coordx, a.coordy));
    const QString head = QStringLiteral("LEAK ");
    const QString whole = gsmSafe(a.reference).simplified();
    const int room = kSmsSeptets - septets(gsmSafe(head + rest));
    QString reference = whole;
    for (qsizetype n = whole.size() - 1; n >= 0 && septets(reference) > room; --n)
        reference = n > 0 ? whole.left(n) + QStringLiteral("..") : QString();
    return toAnsi(gsmSafe(head + reference + rest));
}

QList<QByteArray> alertOutboxLines(const db::LeakAlert& alert) {
    const QByteArray text = alertSmsText(alert);
    QList<QByteArray> lines;
    for (const QString& number : alert.sms)
        lines << number.toLatin1() + ';' + text;
    return lines;
}

QString alertOutboxFileName(qint64 alertId) {
    return leakAlertFileName(alertId);
}

AlertMail alertMail(const db::LeakAlert& a, const QString& databaseName) {
    AlertMail mail;
    mail.to = a.mail;
    mail.subject = QStringLiteral("Leak: logger %1").arg(a.reference);
    mail.body = QStringLiteral("Logger %1 (serial %2) reports a leak.\n\n"
                               "Level:     %3\nSpread:    %4\nDay:       %5\nPosition:  %6\n"
                               "Raised at: %7\n")
                    .arg(a.reference)
                    .arg(a.serial)
                    .arg(a.level)
                    .arg(a.spread)
                    .arg(dayText(a.day), positionText(a.coordx, a.coordy),
                         a.raisedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // One id per alert of one database: a copy sent again is known as one.
    mail.messageId = messageIdOf(QStringLiteral("leak-alert-%1").arg(a.id), databaseName);
    return mail;
}

AlertMail digestMail(const QList<db::LoggerInLeak>& loggers, const QDate& day,
                     const QStringList& to, const QString& databaseName) {
    AlertMail mail;
    mail.to = to;
    mail.subject =
        QStringLiteral("Loggers in leak on %1: %2").arg(shortDateText(day)).arg(loggers.size());
    QStringList lines;
    lines << QStringLiteral("%1 logger%2 in leak.")
                 .arg(loggers.size())
                 .arg(loggers.size() == 1 ? "" : "s")
          << QString();
    for (const db::LoggerInLeak& l : loggers)
        lines << QStringLiteral("%1 %2 (serial %3): level %4, spread %5, day %6, %7")
                     .arg(l.alertedSince ? QStringLiteral("NEW") : QStringLiteral("   "),
                          l.reference)
                     .arg(l.serial)
                     .arg(l.level)
                     .arg(l.spread)
                     .arg(dayText(l.day), positionText(l.coordx, l.coordy));
    mail.body = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    mail.messageId =
        messageIdOf(QStringLiteral("leak-digest-%1").arg(day.toString(QStringLiteral("yyyyMMdd"))),
                    databaseName);
    return mail;
}

} // namespace tplus::analyzer
