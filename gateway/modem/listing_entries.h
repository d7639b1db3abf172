#pragma once

#include <QByteArray>
#include <QList>

namespace tplus::gateway {

// One message entry of the modem listing: a header line and its text.
struct ListingEntry {
    QByteArray header;
    QByteArray text;
    bool unread = false; // the header holds "REC UN"
    bool read = false;   // "+CMGL: n,"REC READ",..."
    int position = 0;    // storage index of a "+CMGL: n," header, else 0
    // The whole text arrived: its line was ended and the modem went on with
    // another entry or its final result. Lines the gateway added are whole.
    bool complete = true;
    // Listed by the modem (not a mail or kept entry): it sits in a storage
    // position and goes through the ledger of sorted entries.
    bool fromModem = false;
    // Read back from the entries a stopped pass kept: sorted whatever its
    // status.
    bool kept = false;

    // Sender, time stamp and text with the position: the same SMS whether
    // it is listed unread or read. Escaped, TAB-separated.
    QByteArray identity() const;
};

// What a listing shows beyond its entries.
struct ParsedListing {
    QList<ListingEntry> entries;
    // The modem gave the final result of its listing: every stored entry was
    // listed, so what the ledger holds beyond them has left the SIM.
    bool finished = false;
    // The modem's answer when it would not take text mode (an error to
    // "at+cmgf=1" or a listing in PDU form); empty when it did.
    QByteArray textModeRefusal;
};

// A line that is an unsolicited result code ("RING", "+CMTI: "SM",3",
// "^RSSI:17", "+CREG: 1" and the like) and not a text that begins with
// such a word.
bool isUnsolicitedCode(const QByteArray& line);

// Entries of lines the gateway holds whole (mail, kept entries, a listing
// read back): every header has the next line as its text, or an empty one.
QList<ListingEntry> entriesOfLines(const QList<QByteArray>& lines);

// Entries of what the modem sent, judged for completeness; unsolicited
// codes between a header and its text are passed over.
ParsedListing parseModemOutput(const QList<QByteArray>& lines);

} // namespace tplus::gateway
