#include "text_list.h"

namespace tplus::db {

TextList::Entry TextList::store(QStringView text) {
    const Entry entry{static_cast<std::uint32_t>(m_chars.size()),
                      static_cast<std::uint32_t>(text.size())};
    m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
    return entry;
}

void TextList::append(QStringView text) {
    m_entries.push_back(store(text));
}

void TextList::appendUtf8(const char* text, int bytes) {
    const Entry entry{static_cast<std::uint32_t>(m_chars.size()), 0};
    // References are mostly plain ASCII: one unit a byte, no decoder.
    int i = 0;
    while (i < bytes && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    if (i == bytes) {
        m_chars.insert(m_chars.end(), text, text + bytes);
    } else {
        const QString decoded = QString::fromUtf8(text, bytes);
        m_chars.insert(m_chars.end(), decoded.utf16(), decoded.utf16() + decoded.size());
    }
    m_entries.push_back({entry.begin, static_cast<std::uint32_t>(m_chars.size() - entry.begin)});
}

void TextList::append(const TextList& other) {
    if (&other == this) {
        const TextList copy = other;
        append(copy);
        return;
    }
    m_entries.reserve(m_entries.size() + other.m_entries.size());
    for (const Entry& entry : other.m_entries)
        append(other.view(entry));
}

void TextList::clear() {
    m_chars.clear();
    m_entries.clear();
}

QStringList TextList::toStringList() const {
    QStringList list;
    list.reserve(size());
    for (const Entry& entry : m_entries)
        list.append(view(entry).toString());
    return list;
}

} // namespace tplus::db
