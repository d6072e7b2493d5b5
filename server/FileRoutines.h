#pragma once

#include <string>
#include <string_view>

#include "server/DataFolderGuard.h"

namespace rendo::server {

// The work behind the server procedures. Each returns WBOOL: 1 done (for the
// existence tests: it exists), 0 not done, refused or unknown mode, and
// kFileInUse when a file to copy, replace or delete is held open by a
// database attachment (the engine locks every database file it has open;
// deleting or copying such a file would lose what its users write). Nothing
// here throws.
constexpr int kFileInUse = 2;

// MODE "FEXIST" (path1 is a file), "FCOPY" (path1 to path2, replacing a file
// of that name; the target's folder must exist), "FDEL" (delete the file).
int fileOperation(const DataFolderGuard& guard, std::string_view mode, std::string_view path1,
                  std::string_view path2) noexcept;

// MODE "DEXIST" (path1 is a folder), "MKDIR" (with every missing parent),
// "RMDIR" (an empty folder; never a data folder itself).
int directoryTest(const DataFolderGuard& guard, std::string_view mode,
                  std::string_view path1) noexcept;

// Linux keeps long names, so the "short" name is the long one in its normal
// form: '\' read as '/', one '/' between elements, "." and ".." elements
// resolved in the text, no trailing '/'. No file is touched.
std::string longToShortFileName(std::string_view longName);

}  // namespace rendo::server
