#pragma once

#include <QSet>
#include <QString>

namespace tplus::gateway {

// The POP3 unique ids of data e-mails that a sorting pass already turned into
// files but that may still be on the server (their deletion did not get
// through). Such an e-mail is only deleted, never sorted a second time.
class MailSortedIds {
public:
    explicit MailSortedIds(QString path);

    // Reads the file; a missing file is an empty set.
    QSet<QString> load() const;
    // Writes the set whole (temporary file and rename); throws IoError.
    void save(const QSet<QString>& ids) const;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace tplus::gateway
