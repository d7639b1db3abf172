#include "mail_intake.h"

#include "clock.h"
#include "io_error.h"
#include "mail_entry.h"
#include "mail_sorted_ids.h"
#include "program_directory.h"
#include "short_date.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSet>

Q_DECLARE_LOGGING_CATEGORY(lcMail)

namespace tplus::gateway {

MailIntake::MailIntake() : MailIntake(Options{}) {}

MailIntake::MailIntake(Options options) : m_options(std::move(options)) {}

MailIntake::~MailIntake() = default;

QString MailIntake::readingLine(const QString& host) {
    return QStringLiteral("Leyendo e-mail ") + host;
}

QString MailIntake::failureLine(const QDateTime& now) {
    return QStringLiteral("Fallo en conexión servidor: ") + shortDateText(now.date()) +
           QLatin1Char(' ') + longTimeText(now.time());
}

void MailIntake::setStagingLineHandler(std::function<void(const QString&)> handler) {
    m_staging = std::move(handler);
}

void MailIntake::showStaging(const QString& text) const {
    if (m_staging)
        m_staging(text);
}

QString MailIntake::sortedIdsPath() const {
    return m_options.sortedIdsPath.isEmpty() ? programPath(QStringLiteral("mail_sorted_ids.txt"))
                                             : m_options.sortedIdsPath;
}

void MailIntake::readMail(const Mailbox& mailbox, QStringList& listingLines) {
    // An exchange left over from a cycle that never finished commits nothing.
    if (m_client)
        m_client->abandon();
    m_client.reset();
    m_listed.clear();
    m_sortedBefore.clear();
    m_serverIds.clear();
    if (mailbox.host.isEmpty())
        return;

    listingLines.append(readingLine(mailbox.host));
    QSet<QString> sortedBefore;
    try {
        sortedBefore = MailSortedIds(sortedIdsPath()).load();
    } catch (const OperationError& error) {
        qCWarning(lcMail).noquote() << error.text();
    }

    auto client = std::make_unique<MailPop3Client>(m_options.tls);
    try {
        client->open(mailbox.host, mailbox.user, mailbox.password);
        const int count = client->count();
        for (int number = 1; number <= count; ++number) {
            const QString uniqueId = client->uniqueId(number);
            if (!uniqueId.isEmpty())
                m_serverIds.append(uniqueId);
            const std::optional<MailMessage> message = client->retrieve(number);
            if (!message || !isDataMailSubject(message->subject))
                continue;
            if (!uniqueId.isEmpty() && sortedBefore.contains(uniqueId)) {
                m_sortedBefore.append({number, uniqueId});
                continue;
            }
            if (!message->hasText) {
                // Nothing to cut from: it stays on the server for a person.
                qCWarning(lcMail).noquote()
                    << "data e-mail" << number << "has no plain-text part; left on the server";
                continue;
            }
            const MailEntry entry = parseDataMail(message->body);
            showStaging(entry.joinedBody);
            listingLines.append(entry.listingLines());
            showStaging(QString());
            m_listed.append({number, uniqueId});
        }
        m_client = std::move(client);
    } catch (const MailError& error) {
        showStaging(QString());
        qCWarning(lcMail).noquote() << error.text();
        client->abandon();
        listingLines.append(failureLine(Clock::currentDateTime()));
    }
}

void MailIntake::finishMail(bool sorted) {
    std::unique_ptr<MailPop3Client> client = std::move(m_client);
    const QList<Held> listed = std::exchange(m_listed, {});
    const QList<Held> sortedBefore = std::exchange(m_sortedBefore, {});
    const QStringList serverIds = std::exchange(m_serverIds, {});

    const MailSortedIds store(sortedIdsPath());
    QSet<QString> ids;
    try {
        ids = store.load();
    } catch (const OperationError& error) {
        qCWarning(lcMail).noquote() << error.text();
    }
    QSet<QString> onDisk = ids;
    auto save = [&] {
        if (ids == onDisk)
            return;
        try {
            store.save(ids);
            onDisk = ids;
        } catch (const OperationError& error) {
            qCWarning(lcMail).noquote() << error.text();
        }
    };
    // Recorded before any deletion, so that a deletion that does not get
    // through never makes the e-mail come back as new.
    if (sorted)
        for (const Held& held : listed)
            if (!held.uniqueId.isEmpty())
                ids.insert(held.uniqueId);

    QList<Held> toDelete = sortedBefore;
    if (sorted)
        toDelete += listed;
    if (client) {
        save();
        try {
            for (const Held& held : toDelete)
                client->markDeleted(held.number);
            client->quit();
            // Gone from the server: their ids are no longer needed.
            for (const Held& held : toDelete)
                ids.remove(held.uniqueId);
            // Nor are the ids of e-mails that left the server otherwise.
            if (!serverIds.isEmpty())
                ids.intersect(QSet<QString>(serverIds.begin(), serverIds.end()));
        } catch (const MailError& error) {
            qCWarning(lcMail).noquote() << error.text();
            client->abandon();
        }
    }
    save();
}

} // namespace tplus::gateway
