#include "mail_sorted_ids.h"

#include "ansi_text_file.h"

#include <QFile>

#include <algorithm>

namespace tplus::gateway {

MailSortedIds::MailSortedIds(QString path) : m_path(std::move(path)) {}

QSet<QString> MailSortedIds::load() const {
    QSet<QString> ids;
    if (!QFile::exists(m_path))
        return ids;
    for (const QString& line : readAnsiLines(m_path))
        if (!line.isEmpty())
            ids.insert(line);
    return ids;
}

void MailSortedIds::save(const QSet<QString>& ids) const {
    QStringList lines(ids.begin(), ids.end());
    std::sort(lines.begin(), lines.end());
    writeAnsiLines(m_path, lines);
}

} // namespace tplus::gateway
