#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace tplus::gateway {

// The SMS of the SIM that a sorting pass has written to a file (message,
// alarm, history, rejected or kept), by position, sender, time stamp and
// text. The modem marks what it lists as read whether or not the gateway
// got it whole; this ledger tells a read entry that was sorted (delete it)
// from one that never was (sort it). One line per entry, rewritten whole
// through a temporary file and a rename after every change.
class SortedLedger {
public:
    explicit SortedLedger(QString path);

    // Reads the file; a missing file is an empty ledger. Throws IoError.
    void load();
    bool contains(const QByteArray& identity) const { return m_index.contains(identity); }
    // Records and writes at once; throws IoError when it cannot be written.
    void add(const QByteArray& identity);
    void add(const QList<QByteArray>& identities);
    // Keeps only these (the entries the SIM still holds); writes on change.
    void keepOnly(const QSet<QByteArray>& identities);
    const QList<QByteArray>& identities() const { return m_entries; }
    const QString& path() const { return m_path; }

private:
    void save() const;

    QString m_path;
    QList<QByteArray> m_entries;
    QSet<QByteArray> m_index;
};

} // namespace tplus::gateway
