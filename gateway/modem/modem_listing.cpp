#include "modem_listing.h"

namespace tplus::gateway {

void ModemListing::appendReceived(const QByteArray& bytes) {
    QByteArray clean = bytes;
    clean.replace('\0', QByteArray());
    m_text.append(clean);
    m_received.append(clean);
}

void ModemListing::appendLine(const QByteArray& line) {
    if (!m_text.isEmpty() && !m_text.endsWith("\r\n"))
        m_text.append("\r\n");
    m_text.append(line);
    m_text.append("\r\n");
    m_added.append(line);
}

QList<QByteArray> ModemListing::splitLines(const QByteArray& text) {
    QList<QByteArray> result;
    if (text.isEmpty())
        return result;
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = text.indexOf("\r\n", start);
        if (at < 0) {
            result.append(text.mid(start));
            break;
        }
        result.append(text.mid(start, at - start));
        start = at + 2;
        if (start == text.size())
            break;
    }
    return result;
}

QList<QByteArray> ModemListing::lines() const {
    return splitLines(m_text);
}

ParsedListing ModemListing::parse() const {
    ParsedListing parsed = parseModemOutput(splitLines(m_received));
    parsed.entries += entriesOfLines(m_added);
    return parsed;
}

} // namespace tplus::gateway
