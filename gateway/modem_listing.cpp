#include "modem_listing.h"

#include <QRegularExpression>

#include <algorithm>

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

QList<int> ModemListing::listedPositions() const {
    static const QRegularExpression header(QStringLiteral("^\\+CMGL: *([0-9]+) *,"));
    QList<int> positions;
    for (const QByteArray& line : lines()) {
        const QRegularExpressionMatch match = header.match(QString::fromLatin1(line));
        if (match.hasMatch())
            positions.append(match.captured(1).toInt());
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

} // namespace tplus::gateway
