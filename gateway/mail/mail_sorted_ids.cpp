#include "mail_sorted_ids.h"

#include "ansi_text_file.h"
#include "staged_file.h"

#include <QFile>

#include <algorithm>

namespace tplus::gateway {

MailSortedIds::MailSortedIds(QString path) : m_path(std::move(path)) {}

QSet<QString> MailSortedIds::load() const {
    QSet<QString> ids;
    if (!QFile::exists(m_path))
        return ids;
    bool hadStaged = false;
    for (const QString& line : readAnsiLines(m_path)) {
        // A unique id is printable and has no TAB; staged files follow it.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.first().isEmpty())
            continue;
        ids.insert(fields.first());
        for (const QString& staged : fields.mid(1)) {
            hadStaged = true;
            publishStaged(staged);
        }
    }
    if (hadStaged)
        save(ids);
    return ids;
}

void MailSortedIds::save(const QSet<QString>& ids) const {
    write(ids, {}, {});
}

void MailSortedIds::record(const QString& id, const QStringList& staged) const {
    QSet<QString> ids = load();
    ids.insert(id);
    write(ids, id, staged);
}

void MailSortedIds::write(const QSet<QString>& ids, const QString& stagedId,
                          const QStringList& staged) const {
    QStringList lines(ids.begin(), ids.end());
    std::sort(lines.begin(), lines.end());
    for (QString& line : lines)
        if (line == stagedId)
            for (const QString& path : staged)
                line += QLatin1Char('\t') + path;
    writeAnsiLines(m_path, lines);
}

} // namespace tplus::gateway
