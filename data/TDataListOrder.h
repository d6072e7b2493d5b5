#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rendo {

// The ORDER BY clauses of the data lists. Sort types: 1 REC, 2 name, 3
// NENDO, 4 KISHU, 5 folder, 6 version, 7 code; anything else sorts by REC.
class TDataListOrder {
public:
    // The named rows of the data list.
    static std::string Named(int sortType, bool descending);
    // The empty areas, which always follow the named rows.
    static std::string EmptyAreas(int sortType, bool descending);
    // The named rows of a share list.
    static std::string ShareNamed(int sortType, bool descending);
    // A caller's order ("NENDO DESC,REC", with or without "ORDER BY"): list
    // columns only, each optionally followed by ASC or DESC. It is formatted
    // into the statement, so anything else is refused (nullopt).
    static std::optional<std::string> Custom(std::string_view text);
};

}  // namespace rendo
