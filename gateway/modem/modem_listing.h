#pragma once

#include "listing_entries.h"

#include <QByteArray>
#include <QList>

namespace tplus::gateway {

// The modem listing: every byte received from the modem, as received, plus
// whole lines the gateway adds. CR LF pairs separate its lines.
class ModemListing {
public:
    void clear() {
        m_text.clear();
        m_received.clear();
        m_added.clear();
    }
    // Received bytes; NUL bytes from the line are discarded.
    void appendReceived(const QByteArray& bytes);
    // A whole line, started on a line of its own.
    void appendLine(const QByteArray& line);

    const QByteArray& text() const { return m_text; }
    // The lines; a final CR LF ends the last line and adds none.
    QList<QByteArray> lines() const;
    // The entries: first those the modem sent, judged on its own bytes (a
    // line the gateway adds meanwhile does not split them), then those of
    // the added lines (mail).
    ParsedListing parse() const;

    // Lines of bytes separated by CR LF; a final CR LF adds no line.
    static QList<QByteArray> splitLines(const QByteArray& text);

private:
    QByteArray m_text;
    QByteArray m_received;
    QList<QByteArray> m_added;
};

} // namespace tplus::gateway
