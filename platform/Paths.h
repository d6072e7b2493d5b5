#pragma once

#include <string>
#include <string_view>

// Every path of the program is built with these helpers, never by pasting
// separators: the delimiter is '/', and the "drive root" that must never be
// created or removed is the root folder.
namespace rendo::platform {

inline constexpr char kPathDelimiter = '/';

std::string joinPath(std::string_view folder, std::string_view name);
std::string withTrailingDelimiter(std::string_view path);
std::string withoutTrailingDelimiter(std::string_view path);  // "/" stays "/"
std::string extractFileDir(std::string_view path);            // "" when there is none
std::string extractFileName(std::string_view path);
std::string changeFileExt(std::string_view path, std::string_view extension);  // ".ini"
bool isRootPath(std::string_view path);
bool fileExists(std::string_view path);  // a regular file (or a link to one)
// Anything under the name, a link included (a FIFO, a device, a dangling
// link): a settings file read only when it is a regular file must not be
// taken for a missing one and made anew.
bool nameTaken(std::string_view path);
bool dirExists(std::string_view path);
// Makes the folder with all missing parents. True when it exists afterwards;
// false for an empty path or a bare root (which is never "made").
bool makeFolder(std::string_view path);

}  // namespace rendo::platform
