#pragma once

#include <QByteArray>
#include <QList>

namespace tplus::gateway {

// The modem listing: every byte received from the modem, as received, plus
// whole lines the gateway adds. CR LF pairs separate its lines.
class ModemListing {
public:
    void clear() { m_text.clear(); }
    // Received bytes; NUL bytes from the line are discarded.
    void appendReceived(const QByteArray& bytes);
    // A whole line, started on a line of its own.
    void appendLine(const QByteArray& line);

    const QByteArray& text() const { return m_text; }
    // The lines; a final CR LF ends the last line and adds none.
    QList<QByteArray> lines() const;
    // Storage positions of the entries the modem listed ("+CMGL: n,..."),
    // ascending, each once.
    QList<int> listedPositions() const;

private:
    QByteArray m_text;
};

} // namespace tplus::gateway
