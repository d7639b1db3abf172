#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tplus::gateway {

// The SMS of the SIM that a sorting pass has written to a file (message,
// alarm, history, rejected or kept), by position, sender, time stamp and
// text. The modem marks what it lists as read whether or not the gateway
// got it whole; this ledger tells a read entry that was sorted (delete it)
// from one that never was (sort it). One line per entry, rewritten whole
// through a temporary file and a rename after every change. An entry is
// recorded with the files it is staged into (staged_file.h) before they
// become visible; a line whose files are still staged when the ledger is
// loaded has them made visible then, so each entry's files appear once.
class SortedLedger {
public:
    explicit SortedLedger(QString path);

    // Reads the file, making visible the files a stopped pass had staged
    // and recorded; a missing file is an empty ledger. Throws IoError.
    void load();
    bool contains(const QByteArray& identity) const { return m_index.contains(identity); }
    // Records and writes at once, with the files this entry is staged into;
    // throws IoError when it cannot be written.
    void add(const QByteArray& identity, const QStringList& staged = {});
    void add(const QList<QByteArray>& identities, const QStringList& staged = {});
    // Drops the note of staged files that are visible now; writes on change.
    void forgetPublished();
    // Keeps only these (the entries the SIM still holds); writes on change.
    void keepOnly(const QSet<QByteArray>& identities);
    const QList<QByteArray>& identities() const { return m_entries; }
    const QString& path() const { return m_path; }

private:
    void save();

    QString m_path;
    QList<QByteArray> m_entries;
    QSet<QByteArray> m_index;
    QHash<QByteArray, QStringList> m_staged; // entry -> its files not yet visible
};

} // namespace tplus::gateway
