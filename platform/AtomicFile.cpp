#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <system_error>

#include "platform/AtomicFileWriter.h"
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

private:
    int m_fd;
};

// Reads at most `maxBytes` of a regular file into `content`; false when it
// does not exist. A FIFO, a device or a socket under the name (someone's
// /dev/zero link, a pipe nobody writes) is refused: it is opened without
// waiting for a writer and never read. With `head`, a longer file gives its
// first `maxBytes`; otherwise it is refused as too large.
bool readFileInto(const std::string& path, std::size_t maxBytes, bool head, std::string& content) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            return false;
        }
        throwErrno("cannot open " + path);
    }
    struct stat entry {};
    if (::fstat(fd.get(), &entry) != 0) {
        throwErrno("cannot look at " + path);
    }
    if (!S_ISREG(entry.st_mode)) {
        throw std::system_error(EINVAL, std::generic_category(),
                                path + " は通常のファイルではないため、読み込めません");
    }
    const auto tooLarge = [&] {
        return std::system_error(EFBIG, std::generic_category(),
                                 path + " は大きすぎるため、読み込めません");
    };
    if (!head && static_cast<std::uint64_t>(entry.st_size) > maxBytes) {
        throw tooLarge();
    }
    content.clear();
    char buffer[65536];
    while (content.size() < maxBytes) {
        const size_t want = std::min(sizeof buffer, maxBytes - content.size());
        ssize_t n = ::read(fd.get(), buffer, want);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwErrno("cannot read " + path);
        }
        if (n == 0) {
            return true;
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    // At the limit: a file that grows while it is read is too large too.
    if (!head) {
        char more = 0;
        if (::read(fd.get(), &more, 1) > 0) {
            throw tooLarge();
        }
    }
    return true;
}

}  // namespace

std::string writeTargetOf(const std::string& path) {
    // A link is written through: the file it names is replaced, beside
    // itself, and the link stays a link. Relative link texts count from the
    // link's own folder; a loop ends in ELOOP like the system's own lookup.
    std::string target = path;
    for (int hops = 0;; ++hops) {
        struct stat entry {};
        if (::lstat(target.c_str(), &entry) != 0) {
            if (errno == ENOENT) {
                return target;  // a new name
            }
            throwErrno("cannot look at " + target);
        }
        if (S_ISREG(entry.st_mode)) {
            return target;
        }
        if (!S_ISLNK(entry.st_mode)) {
            throw std::system_error(EINVAL, std::generic_category(),
                                    target + " is not a regular file");
        }
        if (hops >= 40) {
            throw std::system_error(ELOOP, std::generic_category(), "cannot follow " + path);
        }
        std::string linked(PATH_MAX, '\0');
        const ssize_t n = ::readlink(target.c_str(), linked.data(), linked.size());
        if (n < 0) {
            throwErrno("cannot read the link " + target);
        }
        linked.resize(static_cast<size_t>(n));
        if (linked.empty() || linked.front() != kPathDelimiter) {
            const std::string folder = extractFileDir(target);
            linked = folder.empty() ? linked : joinPath(folder, linked);
        }
        target = linked;
    }
}

void writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
    AtomicFileWriter file(path, mode);
    file.write(bytes);
    file.commit();
}

void appendFileAtomically(const std::string& path, std::string_view bytes) {
    // Several processes append to one log at once (exports started side by
    // side): each reads and replaces the whole file, so they take turns, by
    // a lock on the folder (the file itself is replaced by every append, and
    // a lock file beside it would be one more file in the folder).
    std::string folder = extractFileDir(writeTargetOf(path));
    FileDescriptor lock(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.get() >= 0) {
        while (::flock(lock.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    std::string content = readFileBytes(path).value_or(std::string());
    content.append(bytes);
    writeFileAtomically(path, content);
}

std::optional<std::string> readFileBytes(const std::string& path, std::size_t maxBytes) {
    std::string content;
    if (!readFileInto(path, maxBytes, false, content)) {
        return std::nullopt;
    }
    return content;
}

std::string readFileHead(const std::string& path, std::size_t bytes) {
    std::string head;
    try {
        readFileInto(path, bytes, true, head);
    } catch (const std::system_error&) {
        head.clear();
    }
    return head;
}

std::error_code probeFolderWritable(const std::string& folder) {
    std::string pattern = joinPath(folder.empty() ? std::string(".") : folder, ".rendo-XXXXXX");
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return {errno, std::generic_category()};
    }
    ::close(fd);
    ::unlink(pattern.c_str());
    return {};
}

std::string systemReasonOf(const std::exception& e) {
    if (const auto* system = dynamic_cast<const std::system_error*>(&e)) {
        return system->code().message();
    }
    return e.what();
}

}  // namespace rendo::platform
