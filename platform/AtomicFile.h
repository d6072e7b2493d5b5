#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace rendo::platform {

// Writes the bytes to a temporary file in the target's folder, flushes it to
// disk and renames it over the target, so that a failure at any point leaves
// the old file (or no file), never half a file. Throws std::system_error.
// A new file gets `mode` less the umask; an existing file keeps its
// permissions except the set-user-id and set-group-id bits. A symbolic link is written through: the
// file it leads to is replaced and the link stays. Anything that is neither a
// regular file nor a new name (a folder, a device, a FIFO, a socket) is
// refused with EINVAL and left as it is.
void writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0666);

// Appends by rewriting the whole file atomically (log files). Appends of
// several processes to files of one folder take turns (a lock on the
// folder), so that every one arrives.
void appendFileAtomically(const std::string& path, std::string_view bytes);

// What the program reads of a file it did not make itself (a settings
// file, an earlier intermediate file) unless the caller says otherwise.
constexpr std::size_t kReadLimit = std::size_t{64} << 20;

// The whole content of a file; nullopt when it does not exist. Throws
// std::system_error when it exists but cannot be read, is not a regular file
// (a FIFO, a device, a socket: opened without waiting, never read) or holds
// more than `maxBytes`.
std::optional<std::string> readFileBytes(const std::string& path,
                                         std::size_t maxBytes = kReadLimit);

// The first `bytes` bytes of a regular file; empty when it does not exist,
// cannot be read or is not a regular file.
std::string readFileHead(const std::string& path, std::size_t bytes);

// The file that writing `path` replaces: `path` itself, or the end of the
// chain of symbolic links it starts (which may be a new name). Throws
// std::system_error (EINVAL) when that is neither a regular file nor a new
// name, and for a link that cannot be followed.
std::string writeTargetOf(const std::string& path);

// Whether a file can be made in `folder` now: a temporary file is created
// there and removed again, as the atomic writer will do. The error of the
// system when not (ENOENT for a missing folder, EACCES, EROFS, ...); none when
// it can.
std::error_code probeFolderWritable(const std::string& folder);

// The system's own words for why `e` happened: the description of its error
// code for a std::system_error (without the program's English context), its
// text otherwise. For the "理由" line under a Japanese message.
std::string systemReasonOf(const std::exception& e);

}  // namespace rendo::platform
