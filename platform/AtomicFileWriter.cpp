#include "platform/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace rendo::platform {

namespace {

// Bytes gathered before they go to the file: a large file is written in few
// system calls, a small one in one.
constexpr std::size_t kBufferSize = 1 << 16;

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// The process's file-creation mask, as open(2) applies it to a new file: the
// temporary file is made by mkstemp (0600) and given its mode afterwards, so
// the mask has to be applied here. Read from /proc without changing it (the
// umask call that reads it also sets it, for every thread at once).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& path, unsigned mode)
    : m_path(path), m_target(writeTargetOf(path)) {
    std::string folder = extractFileDir(m_target);
    if (folder.empty()) {
        folder = ".";
    }
    // A name of fixed length: one derived from the target's would fail for a
    // target whose name is near the file-name limit.
    std::string pattern = joinPath(folder, ".rendo-XXXXXX");
    m_fd = ::mkstemp(pattern.data());
    if (m_fd < 0) {
        throwErrno("cannot create a temporary file beside " + m_target);
    }
    m_tempPath = pattern;
    // An existing file keeps its permissions, but never the set-user-id and
    // set-group-id bits: a file written by this program is data, and must not
    // become a program that runs with someone else's rights.
    struct stat existing {};
    const mode_t wanted = ::stat(m_target.c_str(), &existing) == 0
                              ? (existing.st_mode & 01777)
                              : static_cast<mode_t>(mode & 0777 & ~currentUmask());
    if (::fchmod(m_fd, wanted) != 0) {
        const int error = errno;
        discard();
        errno = error;
        throwErrno("cannot set the permissions of " + pattern);
    }
    m_buffer.reserve(kBufferSize);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!m_committed) {
        discard();
    }
}

void AtomicFileWriter::discard() noexcept {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

void AtomicFileWriter::write(std::string_view bytes) {
    if (m_fd < 0) {
        throw std::logic_error("the file " + m_path + " is no longer open for writing");
    }
    if (m_buffer.size() + bytes.size() > kBufferSize) {
        writeOut(m_buffer);
        m_buffer.clear();
        if (bytes.size() >= kBufferSize) {
            writeOut(bytes);
            return;
        }
    }
    m_buffer.append(bytes);
}

void AtomicFileWriter::writeOut(std::string_view bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwErrno("cannot write " + m_tempPath);
        }
        written += static_cast<size_t>(n);
    }
}

void AtomicFileWriter::commit() {
    if (m_fd < 0) {
        throw std::logic_error("the file " + m_path + " is no longer open for writing");
    }
    writeOut(m_buffer);
    m_buffer.clear();
    if (::fsync(m_fd) != 0) {
        throwErrno("cannot flush " + m_tempPath);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        throwErrno("cannot close " + m_tempPath);
    }
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        throwErrno("cannot replace " + m_target);
    }
    m_tempPath.clear();
    m_committed = true;
}

}  // namespace rendo::platform
