#include "message_folder.h"

#include "program_directory.h"

#include <QDir>
#include <QFileInfo>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace tplus::analyzer {

namespace {

constexpr uint32_t kNoticeMask =
    IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF;

QStringList listMessageFiles(const QString& directory) {
    return QDir(directory).entryList({QString::fromLatin1(kMessageFilePattern)}, QDir::Files,
                                     QDir::Name);
}

} // namespace

bool isMessageFileName(const QString& name) {
    // As the folder listing takes them: no hidden names, the pattern in any case.
    return !name.startsWith(QLatin1Char('.')) &&
           QDir::match(QString::fromLatin1(kMessageFilePattern), name);
}

QStringList messageFileNames() {
    return listMessageFiles(programDirectory());
}

MessageFolder::MessageFolder(QString directory) : m_directory(std::move(directory)) {
    // Watch first: a file that arrives while the folder is listed is then
    // both listed and told, never missed.
    m_notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_notices >= 0) {
        m_watch = inotify_add_watch(m_notices, QFile::encodeName(m_directory).constData(),
                                    kNoticeMask | IN_ONLYDIR);
        if (m_watch < 0)
            stopWatching();
    }
    relist();
}

MessageFolder::~MessageFolder() {
    stopWatching();
}

void MessageFolder::stopWatching() {
    if (m_notices >= 0)
        ::close(m_notices);
    m_notices = -1;
    m_watch = -1;
}

void MessageFolder::relist() {
    m_names.clear();
    for (const QString& name : listMessageFiles(m_directory))
        m_names.insert(name);
}

QStringList MessageFolder::nameList() const {
    QStringList list;
    list.reserve(static_cast<qsizetype>(m_names.size()));
    for (const QString& name : m_names)
        list.append(name);
    return list;
}

QString MessageFolder::first() const {
    // Taken names stay listed only while their file could not be removed.
    for (const QString& name : m_names)
        if (!m_taken.contains(name))
            return name;
    return QString();
}

MessageFolder::Changes MessageFolder::update() {
    Changes changes;
    if (!watching()) {
        const std::set<QString> before = m_names;
        relist();
        changes.relisted = m_names != before;
        return changes;
    }
    alignas(inotify_event) char buffer[16384];
    bool lost = false;
    for (;;) {
        const ssize_t length = ::read(m_notices, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break; // EAGAIN: nothing more for now
        for (ssize_t at = 0; at < length;) {
            const auto* notice = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
            if (notice->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                lost = true;
                continue;
            }
            if (notice->len == 0 || (notice->mask & IN_ISDIR))
                continue;
            const QString name = QFile::decodeName(notice->name);
            if (notice->mask & (IN_CREATE | IN_MOVED_TO)) {
                // A link to nowhere or a special file is not listed either.
                if (isMessageFileName(name) &&
                    QFileInfo(m_directory + QLatin1Char('/') + name).isFile() &&
                    m_names.insert(name).second)
                    changes.arrived << name;
            } else if (m_names.erase(name)) {
                changes.gone << name;
            }
        }
    }
    if (lost) {
        // The notices no longer tell everything: from now on list each time.
        stopWatching();
        relist();
        changes = Changes{};
        changes.relisted = true;
    }
    return changes;
}

} // namespace tplus::analyzer
