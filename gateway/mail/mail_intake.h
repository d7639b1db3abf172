#pragma once

#include "cycle_steps.h"
#include "mail_pop3_client.h"
#include "mail_settings.h"
#include "settings_problem_log.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace tplus::gateway {

// The check cycle's mail step: every data e-mail of the mailbox becomes an
// unread entry of the modem listing. A mail larger than "size limit" of
// mail.ini is not retrieved; one whose MIME structure is beyond the parser's
// bound is not taken apart: both stay on the server, told once. The exchange stays open through the
// sorting pass; only e-mails whose files were written are deleted. The
// exchange runs on a worker thread, bounded by the "timeout" of mail.ini,
// while the calling thread goes on handling its events; the program's end
// (QCoreApplication::quit) ends it at once.
class MailIntake : public MailStep {
public:
    struct Options {
        MailTlsOptions tls;
        // Unique ids of sorted e-mails still on the server; empty: the file
        // "mail_sorted_ids.txt" in the program directory.
        QString sortedIdsPath;
        // Empty: "mail.ini" in the program directory, read at every cycle.
        QString settingsPath;
    };

    MailIntake();
    explicit MailIntake(Options options);
    ~MailIntake() override;

    void readMail(const Mailbox& mailbox, QStringList& listingLines) override;
    void finishMail(bool sorted) override;
    bool recordSorted(const ListingEntry& entry, const QStringList& staged) override;
    void completeSorted() override;
    Counts lastCounts() const override { return m_counts; }

    // The mail staging line of the window: the joined body while a data
    // e-mail is handled, empty afterwards.
    void setStagingLineHandler(std::function<void(const QString&)> handler);

    // Reads mail.ini, as every cycle with a mailbox does, and tells its
    // problems: at the start, so that a typo is never silent; a later reading
    // tells only what is new.
    MailSettings settings() const;

    static QString readingLine(const QString& host);
    static QString failureLine(const QDateTime& now);

private:
    struct Held {
        int number = 0;
        QString uniqueId;
        QByteArray header; // its entry's lines as the listing has them
        QByteArray text;
        bool recorded = false;
    };
    // What a cycle may take from the server.
    struct MailBounds {
        qint64 sizeLimit = 0;        // of one mail, from mail.ini
        QSet<QString> refusedBefore; // mails refused earlier, not retrieved again
        // The text of data e-mails held through one cycle.
        qint64 cycleBudget() const { return 16 * sizeLimit; }
    };
    QString sortedIdsPath() const;
    void showStaging(const QString& text) const;
    // Runs work on a worker thread within the limit; false when it did not
    // end in time or the program is ending (the worker is then left to end
    // on its own).
    bool runBounded(const std::shared_ptr<MailExchangeLimit>& limit,
                    std::function<void()> work) const;

    Options m_options;
    std::shared_ptr<MailPop3Client> m_client;
    std::shared_ptr<MailExchangeLimit> m_limit;
    int m_exchangeSeconds = 60;
    QList<Held> m_listed;        // data e-mails whose lines went into this listing
    QList<Held> m_sortedBefore;  // data e-mails an earlier pass already sorted
    QStringList m_serverIds;     // every unique id the server listed
    QSet<QString> m_refusedKeys; // mails over a bound, still on the server
    std::function<void(const QString&)> m_staging;
    Counts m_counts;
    mutable SettingsProblemLog m_settingsProblems;
};

} // namespace tplus::gateway
