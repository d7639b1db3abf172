#include "sorted_ledger.h"

#include "ansi_text_file.h"
#include "escaped_line.h"
#include "staged_file.h"

#include <QFile>
#include <QFileInfo>

namespace tplus::gateway {

namespace {

// An identity has four TAB-separated fields; staged files follow it.
constexpr int kIdentityFields = 4;

} // namespace

SortedLedger::SortedLedger(QString path) : m_path(std::move(path)) {}

void SortedLedger::load() {
    m_entries.clear();
    m_index.clear();
    m_staged.clear();
    if (!QFileInfo::exists(m_path))
        return;
    bool hadStaged = false;
    for (const QByteArray& line : readRawLines(m_path)) {
        const QList<QByteArray> fields = line.split('\t');
        const QByteArray identity = fields.mid(0, kIdentityFields).join('\t');
        if (identity.isEmpty() || m_index.contains(identity))
            continue;
        m_entries.append(identity);
        m_index.insert(identity);
        for (const QByteArray& staged : fields.mid(kIdentityFields)) {
            hadStaged = true;
            publishStaged(QFile::decodeName(unescapeLine(staged)));
        }
    }
    if (hadStaged)
        save();
}

void SortedLedger::add(const QByteArray& identity, const QStringList& staged) {
    add(QList<QByteArray>{identity}, staged);
}

void SortedLedger::add(const QList<QByteArray>& identities, const QStringList& staged) {
    bool changed = false;
    for (const QByteArray& identity : identities) {
        if (m_index.contains(identity))
            continue;
        m_entries.append(identity);
        m_index.insert(identity);
        if (!staged.isEmpty())
            m_staged.insert(identity, staged);
        changed = true;
    }
    if (changed)
        save();
}

void SortedLedger::forgetPublished() {
    if (!m_staged.isEmpty())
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

void SortedLedger::save() {
    QList<QByteArray> lines;
    lines.reserve(m_entries.size());
    for (const QByteArray& identity : m_entries) {
        QByteArray line = identity;
        // Files made visible since need no more note.
        QStringList& staged = m_staged[identity];
        staged.removeIf([](const QString& path) { return !isStaged(path); });
        for (const QString& path : staged)
            line += '\t' + escapeLine(QFile::encodeName(path));
        if (staged.isEmpty())
            m_staged.remove(identity);
        lines.append(line);
    }
    writeRawLines(m_path, lines);
}

} // namespace tplus::gateway
