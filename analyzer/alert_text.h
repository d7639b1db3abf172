#pragma once

#include "leak_alerts.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tplus::analyzer {

// The SMS of a leak alert, Windows-1252 as outbox lines are: the reference,
// serial, level, spread, day and position, within one SMS of the GSM
// alphabet (160 septets). A character the alphabet lacks becomes "?", and a
// reference too long for the rest is shortened.
QByteArray alertSmsText(const db::LeakAlert& alert);
// "NUMBER;TEXT" for each number of the alert.
QList<QByteArray> alertOutboxLines(const db::LeakAlert& alert);
// The name of its outbox file: the same alert, the same file.
QString alertOutboxFileName(qint64 alertId);

struct AlertMail {
    QStringList to;
    QString subject;
    QString body;
    QString messageId; // the same for every try of the same alert
};
AlertMail alertMail(const db::LeakAlert& alert, const QString& databaseName);
AlertMail digestMail(const QList<db::LoggerInLeak>& loggers, const QDate& day,
                     const QStringList& to, const QString& databaseName);

} // namespace tplus::analyzer
