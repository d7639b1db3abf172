#include "sorted_ledger.h"

#include "ansi_text_file.h"

#include <QFileInfo>

namespace tplus::gateway {

SortedLedger::SortedLedger(QString path) : m_path(std::move(path)) {}

void SortedLedger::load() {
    m_entries.clear();
    m_index.clear();
    if (!QFileInfo::exists(m_path))
        return;
    for (const QByteArray& line : readRawLines(m_path))
        if (!line.isEmpty() && !m_index.contains(line)) {
            m_entries.append(line);
            m_index.insert(line);
        }
}

void SortedLedger::add(const QByteArray& identity) {
    add(QList<QByteArray>{identity});
}

void SortedLedger::add(const QList<QByteArray>& identities) {
    bool changed = false;
    for (const QByteArray& identity : identities) {
        if (m_index.contains(identity))
            continue;
        m_entries.append(identity);
        m_index.insert(identity);
        changed = true;
    }
    if (changed)
        save();
}

void SortedLedger::keepOnly(const QSet<QByteArray>& identities) {
    const qsizetype before = m_entries.size();
    m_entries.removeIf([&](const QByteArray& line) { return !identities.contains(line); });
    if (m_entries.size() == before)
        return;
    m_index = QSet<QByteArray>(m_entries.begin(), m_entries.end());
    save();
}

void SortedLedger::save() const {
    writeRawLines(m_path, m_entries);
}

} // namespace tplus::gateway
