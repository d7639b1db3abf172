#pragma once

#include "listing_entries.h"

#include <QString>
#include <QStringList>

namespace tplus::gateway {

// The two steps of the check cycle that live in their own units. The cycle
// calls them at their fixed points; an absent step is skipped.

// Mail intake: reads the mailbox and adds the data e-mails to the modem
// listing (and the mail staging line) as the cycle's text lines.
class MailStep {
public:
    virtual ~MailStep() = default;
    struct Mailbox {
        QString host; // "host" or "host:port"; empty means no mail step
        QString user;
        QString password;
    };
    // Appends the lines for the modem listing; messages are held for deletion.
    virtual void readMail(const Mailbox& mailbox, QStringList& listingLines) = 0;
    // After the sorting pass: sorted = true once its files were written, false
    // when it stopped; only sorted data e-mails are deleted from the server.
    virtual void finishMail(bool sorted) = 0;
    // The sorting pass is about to make this entry's staged files visible:
    // when it is one of this step's e-mails, it is recorded as sorted with
    // them, at once. False when it is none of its e-mails.
    virtual bool recordSorted(const ListingEntry& entry, const QStringList& staged) {
        (void)entry;
        (void)staged;
        return false;
    }
    // Before a sorting pass: the files a stopped pass recorded for an
    // e-mail and left staged are made visible.
    virtual void completeSorted() {}
    // What the last finishMail left: data e-mails sorted in this cycle, and
    // e-mails still on the server. For the gateway's status.
    struct Counts {
        int sorted = 0;
        int left = 0;
        QString failure; // why the mailbox could not be read, empty when it was
    };
    virtual Counts lastCounts() const { return {}; }
};

// Outgoing SMS: sends the files of the outbox folder through the modem.
class OutboxStep {
public:
    virtual ~OutboxStep() = default;
    // Reads the outbox folder into the outbox list; the cycle calls it right
    // before each automatic send.
    virtual void refreshOutbox() {}
    virtual void sendOutbox() = 0;
    // What the last sendOutbox did, for the gateway's status.
    struct Counts {
        int sent = 0;       // lines the modem confirmed
        int failed = 0;     // lines moved to the failed folder
        int waiting = 0;    // lines still in the outbox afterwards
        int alertsSent = 0; // of the lines sent, those of leak alert files
    };
    virtual Counts lastCounts() const { return {}; }
};

} // namespace tplus::gateway
