#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/Paths.h"

namespace rendo::platform {

namespace {

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

}  // namespace

void writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
    std::string folder = extractFileDir(path);
    if (folder.empty()) {
        folder = ".";
    }
    std::string pattern = joinPath(folder, "." + extractFileName(path) + ".XXXXXX");
    FileDescriptor fd(::mkstemp(pattern.data()));
    if (fd.get() < 0) {
        throwErrno("cannot create a temporary file beside " + path);
    }
    const std::string tempPath = pattern;
    try {
        struct stat existing {};
        const mode_t wanted = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                   : static_cast<mode_t>(mode);
        if (::fchmod(fd.get(), wanted) != 0) {
            throwErrno("cannot set the permissions of " + tempPath);
        }
        size_t written = 0;
        while (written < bytes.size()) {
            ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throwErrno("cannot write " + tempPath);
            }
            written += static_cast<size_t>(n);
        }
        if (::fsync(fd.get()) != 0) {
            throwErrno("cannot flush " + tempPath);
        }
        if (::close(fd.release()) != 0) {
            throwErrno("cannot close " + tempPath);
        }
        if (::rename(tempPath.c_str(), path.c_str()) != 0) {
            throwErrno("cannot replace " + path);
        }
    } catch (...) {
        ::unlink(tempPath.c_str());
        throw;
    }
}

void appendFileAtomically(const std::string& path, std::string_view bytes) {
    std::string content = readFileBytes(path).value_or(std::string());
    content.append(bytes);
    writeFileAtomically(path, content);
}

std::optional<std::string> readFileBytes(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throwErrno("cannot open " + path);
    }
    std::string content;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwErrno("cannot read " + path);
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    return content;
}

}  // namespace rendo::platform
