#pragma once

#include <string>
#include <string_view>

namespace rendo::platform {

// A file written piece by piece that appears only when it is complete: the
// bytes go to a temporary file in the target's folder, and commit() flushes
// it to disk and renames it over the target. A writer that goes away without
// commit() (a failure on the way) removes its temporary file, so the old file
// (or none) stays, never half a file. Writes are buffered here; a failure is
// std::system_error. The target is that of writeFileAtomically: a symbolic
// link is written through, anything but a regular file or a new name is
// refused (EINVAL).
class AtomicFileWriter {
public:
    // Creates the temporary file. A new file gets `mode` less the process's
    // umask, as open(2) would give it; an existing file keeps its
    // permissions except the set-user-id and set-group-id bits.
    explicit AtomicFileWriter(const std::string& path, unsigned mode = 0666);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    const std::string& path() const { return m_path; }

    void write(std::string_view bytes);
    // Puts the file in place; nothing can be written afterwards.
    void commit();

private:
    void writeOut(std::string_view bytes);
    void discard() noexcept;

    std::string m_path;    // as given
    std::string m_target;  // the file replaced (the end of a chain of links)
    std::string m_tempPath;
    int m_fd = -1;
    std::string m_buffer;
    bool m_committed = false;
};

}  // namespace rendo::platform
