/*
 * Implements the named mutex as an exclusive, non-blocking flock on a per-name lock file. The
 * descriptor stays open in m_fd while the name is held, and closing it drops the lock. The lock
 * file itself is never removed, so only the lock, not the file, marks a name as held. Exists
 * probes with a shared lock and never takes the name.
 */
#include "platform/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Paths.h"

namespace rendo::platform {

namespace {

std::string lockFile(std::string_view name) {
    return joinPath(NamedMutex::Folder(), std::string(name) + ".lock");
}

int openLock(std::string_view name) {
    const std::string folder = NamedMutex::Folder();
    // Only the folder is made here, with mode 0700; an existing one is used as found.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return -1;
    }
    return ::open(lockFile(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

std::string NamedMutex::Folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        return runtime;
    }
    return "/tmp/rendo-" + std::to_string(::getuid());
}

NamedMutex::~NamedMutex() {
    Release();
}

bool NamedMutex::Exists(std::string_view name) {
    const int fd = ::open(lockFile(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;  // nobody has ever made it
    }
    // A shared lock is refused only while someone holds the name.
    bool held = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        held = errno == EWOULDBLOCK;
    } else {
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return held;
}

bool NamedMutex::Create(std::string_view name) {
    // Any name this object already holds is released first, so one object holds at most one name.
    Release();
    const int fd = openLock(name);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void NamedMutex::Release() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

}  // namespace rendo::platform
