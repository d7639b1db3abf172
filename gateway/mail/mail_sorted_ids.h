#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace tplus::gateway {

// The POP3 unique ids of data e-mails that a sorting pass already turned into
// files but that may still be on the server (their deletion did not get
// through). Such an e-mail is only deleted, never sorted a second time. An
// e-mail is recorded, with the files it is staged into (staged_file.h),
// before they become visible; the next load makes visible what a stopped
// pass left staged, so its files appear once.
class MailSortedIds {
public:
    explicit MailSortedIds(QString path);

    // Reads the file, making visible the recorded files still staged; a
    // missing file is an empty set. Throws IoError.
    QSet<QString> load() const;
    // Writes the set whole (temporary file and rename); throws IoError.
    void save(const QSet<QString>& ids) const;
    // Adds one e-mail with the files it is staged into, at once.
    void record(const QString& id, const QStringList& staged) const;
    const QString& path() const { return m_path; }

private:
    void write(const QSet<QString>& ids, const QString& stagedId, const QStringList& staged) const;

    QString m_path;
};

} // namespace tplus::gateway
