#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rendo::platform {

// Writes the bytes to a temporary file in the target's folder, flushes it to
// disk and renames it over the target, so that a failure at any point leaves
// the old file (or no file), never half a file. Throws std::system_error.
// A new file gets `mode`; an existing file keeps its permissions.
void writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);

// Appends by rewriting the whole file atomically (log files).
void appendFileAtomically(const std::string& path, std::string_view bytes);

// The whole content of a file; nullopt when it does not exist. Throws
// std::system_error when it exists but cannot be read.
std::optional<std::string> readFileBytes(const std::string& path);

}  // namespace rendo::platform
