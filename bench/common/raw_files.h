#pragma once

// A file written whole the raw way, as the baselines write theirs: under a
// temporary name, synced to disk, renamed into place (our writes do the same
// through Qt).
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tplus::bench {

inline void writeSafely(const std::string& path, const std::string& content) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 ||
        ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
        std::perror(path.c_str());
}

} // namespace tplus::bench
