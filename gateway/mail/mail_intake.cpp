#include "mail_intake.h"

#include "ansi_text_file.h"
#include "clock.h"
#include "io_error.h"
#include "mail_entry.h"
#include "mail_sorted_ids.h"
#include "pause.h"
#include "program_directory.h"
#include "short_date.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <thread>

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

MailSettings MailIntake::settings() const {
    const QString path = m_options.settingsPath.isEmpty() ? programPath(QStringLiteral("mail.ini"))
                                                          : m_options.settingsPath;
    const MailSettings settings = loadMailSettings(path);
    m_settingsProblems.tell(lcMail(), settings.problems);
    return settings;
}

bool MailIntake::runBounded(const std::shared_ptr<MailExchangeLimit>& limit,
                            std::function<void()> work) const {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([work = std::move(work), done] {
        work();
        *done = true;
    });
    // Past the limit the library gives up by itself; this is the last word.
    const auto lastChance = limit->deadline() + std::chrono::seconds(2);
    if (QCoreApplication::instance()) {
        // The asking thread goes on with its events (the window, the
        // termination signal) meanwhile.
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(10);
        bool ownQuit = false;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (*done || std::chrono::steady_clock::now() > lastChance) {
                ownQuit = true;
                loop.quit();
            }
        });
        poll.start();
        if (!*done)
            loop.exec(); // returns at once when the program is already ending
        if (!ownQuit && !*done) {
            // Only the program's end (QCoreApplication::exit) ends this loop.
            limit->end();
            endPauses();
        }
    } else {
        while (!*done && std::chrono::steady_clock::now() <= lastChance)
            QThread::msleep(5);
    }
    if (!*done) {
        limit->end(); // the library gives up within its next wait
        const QDeadlineTimer grace(1000);
        while (!*done && !grace.hasExpired())
            QThread::msleep(5);
    }
    if (*done) {
        worker.join();
        return !limit->ended();
    }
    worker.detach(); // holds its own references; ends when the library gives up
    return false;
}

void MailIntake::readMail(const Mailbox& mailbox, QStringList& listingLines) {
    // An exchange left over from a cycle that never finished commits nothing.
    if (m_client) {
        auto client = std::move(m_client);
        auto limit = m_limit;
        limit->startAllowing(std::chrono::seconds(m_exchangeSeconds));
        runBounded(limit, [client] { client->abandon(); });
    }
    m_client.reset();
    m_limit.reset();
    m_listed.clear();
    m_sortedBefore.clear();
    m_serverIds.clear();
    m_counts = {};
    if (mailbox.host.isEmpty())
        return;

    listingLines.append(readingLine(mailbox.host));
    QSet<QString> sortedBefore;
    try {
        sortedBefore = MailSortedIds(sortedIdsPath()).load();
    } catch (const OperationError& error) {
        qCWarning(lcMail).noquote() << error.text();
    }

    const MailSettings mailSettings = settings();
    m_exchangeSeconds = mailSettings.exchangeSeconds;
    MailTlsOptions tls = m_options.tls;
    if (!mailSettings.certificateFile.isEmpty())
        tls.authorityFiles << mailSettings.certificateFile;
    if (!mailSettings.certificateSha256.isEmpty())
        tls.pinnedSha256 = mailSettings.certificateSha256;
    tls.plainLogin = tls.plainLogin || mailSettings.plainLogin;
    auto limit = std::make_shared<MailExchangeLimit>();
    limit->startAllowing(std::chrono::seconds(m_exchangeSeconds));
    // A mail up to the limit, or a listing of a big mailbox, in one answer.
    limit->allowAnswersOf(2 * mailSettings.sizeLimit + 4 * 1024 * 1024);
    auto client = std::make_shared<MailPop3Client>(tls, limit);

    // What the worker fetched; read here once it has ended or was given up.
    // A mail not retrieved (over a bound, or left for the next cycle) has
    // no message, but its id still counts as listed.
    struct Fetched {
        int number = 0;
        QString uniqueId;
        std::optional<MailMessage> message;
    };
    struct Refused {
        QString key;
        QString reason; // empty: refused in an earlier cycle, already told
    };
    struct Exchange {
        std::mutex mutex;
        QList<Fetched> fetched;
        QList<Refused> refused;
        bool deferred = false;
        std::optional<MailError> error;
    };
    auto exchange = std::make_shared<Exchange>();
    const MailBounds bounds{mailSettings.sizeLimit, m_refusedKeys};
    const bool ended = runBounded(limit, [client, exchange, mailbox, bounds] {
        const auto keep = [&](Fetched item, std::optional<Refused> refused = {}) {
            const std::lock_guard<std::mutex> lock(exchange->mutex);
            exchange->fetched.append(std::move(item));
            if (refused)
                exchange->refused.append(*refused);
        };
        try {
            client->open(mailbox.host, mailbox.user, mailbox.password);
            const int count = client->count();
            qint64 kept = 0;
            for (int number = 1; number <= count; ++number) {
                const QString uniqueId = client->uniqueId(number);
                const qint64 size = client->listedSize(number);
                const QString key =
                    uniqueId.isEmpty() ? QStringLiteral("#%1/%2").arg(number).arg(size) : uniqueId;
                if (bounds.refusedBefore.contains(key)) {
                    keep({number, uniqueId, std::nullopt}, Refused{key, QString()});
                    continue;
                }
                if (size > bounds.sizeLimit) {
                    keep({number, uniqueId, std::nullopt},
                         Refused{key, QStringLiteral("%1 bytes, above the size limit of %2 bytes "
                                                     "(\"size limit\" in mail.ini)")
                                          .arg(size)
                                          .arg(bounds.sizeLimit)});
                    continue;
                }
                // Data e-mails are kept for the sorting pass: past the
                // budget the rest wait for the next cycle.
                if (kept > bounds.cycleBudget()) {
                    keep({number, uniqueId, std::nullopt});
                    const std::lock_guard<std::mutex> lock(exchange->mutex);
                    exchange->deferred = true;
                    continue;
                }
                std::optional<MailMessage> message;
                try {
                    message = client->retrieve(number, bounds.sizeLimit + bounds.sizeLimit / 16);
                } catch (const MailRefusal& refusal) {
                    keep({number, uniqueId, std::nullopt}, Refused{key, refusal.text()});
                    // A retrieval cut short closed the line: a new one for the rest.
                    if (!client->isOpen())
                        client->open(mailbox.host, mailbox.user, mailbox.password);
                    continue;
                }
                if (message && !isDataMailSubject(message->subject))
                    message->body.clear(); // never used: not held through the cycle
                else if (message)
                    kept += message->body.size() * qsizetype(sizeof(QChar));
                keep({number, uniqueId, std::move(message)});
            }
        } catch (const MailError& error) {
            client->abandon();
            const std::lock_guard<std::mutex> lock(exchange->mutex);
            exchange->error = error;
        }
    });

    QList<Fetched> fetched;
    QList<Refused> refused;
    bool deferred = false;
    std::optional<MailError> failure;
    {
        const std::lock_guard<std::mutex> lock(exchange->mutex);
        fetched = exchange->fetched;
        refused = exchange->refused;
        deferred = exchange->deferred;
        failure = exchange->error;
    }
    if (!ended && !failure)
        failure =
            limit->ended()
                ? MailError(QStringLiteral("POP3 exchange ended"), MailError::Reason::Ended)
                : MailError(
                      QStringLiteral("POP3 exchange took longer than %1 s").arg(m_exchangeSeconds),
                      MailError::Reason::NoAnswerInTime);

    // Told once: a mail refused stays on the server and is not retrieved
    // again while it is there.
    QSet<QString> refusedNow = failure ? m_refusedKeys : QSet<QString>();
    for (const Refused& item : refused) {
        refusedNow.insert(item.key);
        if (!item.reason.isEmpty())
            qCWarning(lcMail).noquote()
                << "mail" << item.key << "from" << mailbox.host
                << "left on the server and not retrieved again:" << item.reason;
    }
    m_refusedKeys = refusedNow;
    if (deferred)
        qCInfo(lcMail).noquote() << "the cycle's share of mail is full; the rest of" << mailbox.host
                                 << "waits for the next cycle";

    for (const Fetched& item : fetched) {
        if (!item.uniqueId.isEmpty())
            m_serverIds.append(item.uniqueId);
        if (!item.message || !isDataMailSubject(item.message->subject))
            continue;
        if (!item.uniqueId.isEmpty() && sortedBefore.contains(item.uniqueId)) {
            m_sortedBefore.append({item.number, item.uniqueId, {}, {}, true});
            continue;
        }
        if (!item.message->hasText) {
            // Nothing to cut from: it stays on the server for a person.
            qCWarning(lcMail).noquote()
                << "data e-mail" << item.number << "has no plain-text part; left on the server";
            continue;
        }
        const MailEntry entry = parseDataMail(item.message->body);
        showStaging(entry.joinedBody);
        listingLines.append(entry.listingLines());
        showStaging(QString());
        m_listed.append({item.number, item.uniqueId, toAnsi(entry.header()), toAnsi(entry.text)});
    }
    if (failure) {
        qCWarning(lcMail).noquote()
            << "mail from" << mailbox.host << "not read:" << failure->reasonText() << "-"
            << failure->text();
        listingLines.append(failureLine(Clock::currentDateTime()));
        m_counts.failure =
            QStringLiteral("mail from %1 not read: %2").arg(mailbox.host, failure->reasonText());
        return;
    }
    m_client = client;
    m_limit = limit;
}

bool MailIntake::recordSorted(const ListingEntry& entry, const QStringList& staged) {
    // The first e-mail of these lines not yet recorded: two alike are two.
    for (Held& held : m_listed) {
        if (held.recorded || held.header != entry.header || held.text != entry.text)
            continue;
        held.recorded = true;
        if (held.uniqueId.isEmpty())
            return false; // a server without unique ids: deleted at the end only
        MailSortedIds(sortedIdsPath()).record(held.uniqueId, staged);
        return true;
    }
    return false;
}

void MailIntake::completeSorted() {
    try {
        MailSortedIds(sortedIdsPath()).load();
    } catch (const OperationError& error) {
        qCWarning(lcMail).noquote() << error.text();
    }
}

void MailIntake::finishMail(bool sorted) {
    std::shared_ptr<MailPop3Client> client = std::move(m_client);
    std::shared_ptr<MailExchangeLimit> limit = std::move(m_limit);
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
    m_counts.sorted = sorted ? static_cast<int>(listed.size()) : 0;
    m_counts.left = static_cast<int>(serverIds.size());
    if (client) {
        save();
        limit->startAllowing(std::chrono::seconds(m_exchangeSeconds));
        auto failure = std::make_shared<std::optional<MailError>>();
        const bool ended = runBounded(limit, [client, toDelete, failure] {
            try {
                for (const Held& held : toDelete)
                    client->markDeleted(held.number);
                client->quit();
            } catch (const MailError& error) {
                *failure = error;
                client->abandon();
            }
        });
        if (ended && !*failure) {
            m_counts.left = std::max(0, m_counts.left - static_cast<int>(toDelete.size()));
            // Gone from the server: their ids are no longer needed.
            for (const Held& held : toDelete)
                ids.remove(held.uniqueId);
            // Nor are the ids of e-mails that left the server otherwise.
            if (!serverIds.isEmpty())
                ids.intersect(QSet<QString>(serverIds.begin(), serverIds.end()));
        } else if (*failure) {
            qCWarning(lcMail).noquote() << "mail deletions not done:" << (*failure)->reasonText()
                                        << "-" << (*failure)->text();
        } else {
            qCWarning(lcMail).noquote() << "mail deletions not done: no answer in time";
        }
    }
    save();
}

} // namespace tplus::gateway
