#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace rendo::platform {

// Writes the bytes to a temporary file in the target's folder, flushes it to
// disk and renames it over the target, so that a failure at any point leaves
// the old file (or no file), never half a file. Throws std::system_error.
// A new file gets `mode`; an existing file keeps its permissions except the
// set-user-id and set-group-id bits. A symbolic link is written through: the
// file it leads to is replaced and the link stays. Anything that is neither a
// regular file nor a new name (a folder, a device, a FIFO, a socket) is
// refused with EINVAL and left as it is.
void writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);

// Appends by rewriting the whole file atomically (log files).
void appendFileAtomically(const std::string& path, std::string_view bytes);

// The whole content of a file; nullopt when it does not exist. Throws
// std::system_error when it exists but cannot be read.
std::optional<std::string> readFileBytes(const std::string& path);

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
