#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace tplus::db {

// Many short texts in one buffer, each found by where it starts and how long
// it is: a list of a hundred thousand references without an allocation a
// text. Only appended to; the entries may be reordered.
class TextList {
public:
    struct Entry {
        std::uint32_t begin = 0;
        std::uint32_t size = 0;
    };

    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    QStringView at(qsizetype i) const { return view(m_entries[static_cast<size_t>(i)]); }
    QStringView view(Entry entry) const {
        return QStringView(m_chars.data() + entry.begin, entry.size);
    }
    QStringView last() const { return view(m_entries.back()); }

    void append(QStringView text);
    // Text as the engine gives it (UTF-8).
    void appendUtf8(const char* text, int bytes);
    void append(const TextList& other);
    void clear();

    // Room for the texts of an append without a move of the buffer.
    Entry store(QStringView text);
    std::vector<Entry>& entries() { return m_entries; }
    const std::vector<Entry>& entries() const { return m_entries; }

    QStringList toStringList() const;

private:
    std::vector<char16_t> m_chars;
    std::vector<Entry> m_entries;
};

} // namespace tplus::db
