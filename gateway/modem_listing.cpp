#include "modem_listing.h"

#include <QRegularExpression>

#include <algorithm>

namespace tplus::gateway {

void ModemListing::appendReceived(const QByteArray& bytes) {
    QByteArray clean = bytes;
    clean.replace('\0', QByteArray());
    m_text.append(clean);
}

void ModemListing::appendLine(const QByteArray& line) {
    if (!m_text.isEmpty() && !m_text.endsWith("\r\n"))
        m_text.append("\r\n");
    m_text.append(line);
    m_text.append("\r\n");
}

QList<QByteArray> ModemListing::lines() const {
    QList<QByteArray> result;
    if (m_text.isEmpty())
        return result;
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = m_text.indexOf("\r\n", start);
        if (at < 0) {
            result.append(m_text.mid(start));
            break;
        }
        result.append(m_text.mid(start, at - start));
        start = at + 2;
        if (start == m_text.size())
            break;
    }
    return result;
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
