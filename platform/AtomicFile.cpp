#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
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
