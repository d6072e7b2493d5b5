/*
 * Converts between a data-list row number and the numbered local working folder named after it, in
 * both directions.
 */
#include "data/TDataListKey.h"

#include <cstdio>
#include <vector>

#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

namespace {

int numberOr0(const std::string& text) {
    const auto number = platform::parseInteger(text);
    // Anything unparsable, negative or above the int range reads as 0.
    return number && *number >= 0 && *number <= 0x7FFFFFFF ? static_cast<int>(*number) : 0;
}

}  // namespace

TDataListKey SplitLocalDataPath(std::string_view path) {
    std::string text(path);
    std::erase(text, ' ');
    const std::vector<std::string> parts = platform::split(text, platform::kPathDelimiter);
    TDataListKey key;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (platform::equalsIgnoreCase(parts[i], "DATA") ||
            platform::equalsIgnoreCase(parts[i], "CB_DATA")) {
            if (i + 1 < parts.size()) {
                key.Rec = numberOr0(parts[i + 1]);
            }
            if (i + 2 < parts.size()) {
                key.ChildFolder = parts[i + 2];
                // The child folder keeps its text while ROWNO is its number: "0003" gives RowNo 3.
                key.RowNo = numberOr0(parts[i + 2]);
            }
            break;
        }
    }
    return key;
}

std::string LocalDataFolder(std::string_view sysDataDir, int rec) {
    char number[16];
    // %.4d pads to at least four digits: 12 gives "0012", while 12345 stays "12345".
    std::snprintf(number, sizeof number, "%.4d", rec);
    return platform::joinPath(sysDataDir, number);
}

}  // namespace rendo
