#include "device_root.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace tplus::desktop {

bool rootAnswers(const QString& root) {
    if (root.isEmpty())
        return false;
    // A plain open, as a file manager's first look at a mount: it waits for
    // a device that does not answer instead of failing at once.
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    errno = 0;
    while (::readdir(dir) != nullptr) {
    }
    const bool listed = errno == 0;
    ::closedir(dir);
    return listed;
}

} // namespace tplus::desktop
