#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <set>

namespace tplus::analyzer {

inline const char* const kMessageFilePattern = "*.vesk";

// Whether a directory entry of this name is listed as a message file.
bool isMessageFileName(const QString& name);
// The message files of the program directory, sorted by name.
QStringList messageFileNames();

// The message files of a folder in name order, kept current during a pass
// from the folder's change notices, so that a turn costs the changes since
// the last one rather than a new listing. A file taken by the pass is never
// listed again in it, even when a file of that name comes back. Without
// change notices (none left, or the system dropped some) the folder is
// listed again instead.
class MessageFolder {
public:
    explicit MessageFolder(QString directory);
    ~MessageFolder();
    MessageFolder(const MessageFolder&) = delete;
    MessageFolder& operator=(const MessageFolder&) = delete;

    struct Changes {
        bool relisted = false; // names() was read again whole
        QStringList arrived;   // otherwise: names added, and names gone
        QStringList gone;
        bool any() const { return relisted || !arrived.isEmpty() || !gone.isEmpty(); }
    };
    // Takes in what changed in the folder since the last call.
    Changes update();

    // Every message file of the folder, taken or not.
    const std::set<QString>& names() const { return m_names; }
    QStringList nameList() const;
    // The first name not yet taken, or an empty text.
    QString first() const;
    void take(const QString& name) { m_taken.insert(name); }
    bool watching() const { return m_watch >= 0; }

private:
    void relist();
    void stopWatching();

    QString m_directory;
    std::set<QString> m_names;
    QSet<QString> m_taken; // looked up for every name before the first untaken one
    int m_notices = -1;    // the change notice descriptor
    int m_watch = -1;
};

} // namespace tplus::analyzer
