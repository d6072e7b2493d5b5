/*
 * Builds ORDER BY clauses for the data lists from a sort type and a direction, and checks a clause
 * given as caller text. The fixed clauses end in REC or PASNAME as a tie-breaker, so rows with
 * equal keys keep a stable order. Custom rebuilds the caller's text word by word against a column
 * whitelist, so only known column names and ASC or DESC reach the statement.
 */
#include "data/TDataListOrder.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/StringUtil.h"

namespace rendo {

std::string TDataListOrder::Named(int sortType, bool descending) {
    // Indexed by sort type, with entry 0 unused; the name and code sorts list the newest NENDO
    // first even when ascending.
    static const char* const ascending[] = {"",
                                            "ORDER BY REC",
                                            "ORDER BY ENTTEXT,NENDO DESC,REC",
                                            "ORDER BY NENDO,REC",
                                            "ORDER BY KISHU,REC",
                                            "ORDER BY UPPER(PASNAME),REC",
                                            "ORDER BY VER_MAJOR,VER_MINOR1,VER_MINOR2,REC",
                                            "ORDER BY DATACODE,NENDO DESC,REC"};
    static const char* const down[] = {
        "",
        "ORDER BY REC DESC",
        "ORDER BY ENTTEXT DESC,NENDO DESC,REC DESC",
        "ORDER BY NENDO DESC,REC DESC",
        "ORDER BY KISHU DESC,REC DESC",
        "ORDER BY UPPER(PASNAME) DESC,REC DESC",
        "ORDER BY VER_MAJOR DESC,VER_MINOR1 DESC,VER_MINOR2 DESC,REC DESC",
        "ORDER BY DATACODE DESC,NENDO DESC,REC DESC"};
    // An out-of-range type gives "ORDER BY REC" ascending and ignores descending.
    return sortType >= 1 && sortType <= 7 ? (descending ? down : ascending)[sortType]
                                          : ascending[1];
}

std::string TDataListOrder::EmptyAreas(int sortType, bool descending) {
    // Only the folder sort changes the order of empty areas; every other type sorts them by REC.
    // Here the folder is compared as stored, without UPPER.
    if (sortType == 5) {
        return descending ? "ORDER BY PASNAME DESC,REC DESC" : "ORDER BY PASNAME,REC";
    }
    return descending ? "ORDER BY REC DESC" : "ORDER BY REC";
}

std::string TDataListOrder::ShareNamed(int sortType, bool descending) {
    // Every key takes the same direction: type 3 descending gives "ORDER BY NENDO DESC,PASNAME
    // DESC".
    const std::string dir = descending ? " DESC" : "";
    switch (sortType) {
        case 2:
            return "ORDER BY ENTTEXT" + dir + ",PASNAME" + dir;
        case 3:
            return "ORDER BY NENDO" + dir + ",PASNAME" + dir;
        case 4:
            return "ORDER BY KISHU" + dir + ",PASNAME" + dir;
        case 5:
            return "ORDER BY PASNAME" + dir + ",PASNAME" + dir;
        case 6:
            return "ORDER BY VER_MAJOR" + dir + ",VER_MINOR1" + dir + ",VER_MINOR2" + dir + ",REC" +
                   dir;
        case 7:
            return "ORDER BY DATACODE" + dir + ",REC" + dir;
        default:
            return "ORDER BY REC" + dir;
    }
}

std::optional<std::string> TDataListOrder::Custom(std::string_view text) {
    static const char* const allowed[] = {
        "REC",      "ENTTEXT",   "SHOUGOU",    "PASNAME",    "NETDRIVE", "DATATYPE",
        "CODETYPE", "NENDO",     "KISHU",      "KIMATU",     "DATALOCK", "KYOYULOCK",
        "TANTOU",   "VER_MAJOR", "VER_MINOR1", "VER_MINOR2", "VER_TEXT", "UPDATE_LOCK",
        "GASSAN",   "DATACODE",  "DATA_STATUS"};
    // The prefix is matched case-insensitively after trimming and cut off by its nine characters.
    std::string body = platform::trim(text);
    if (platform::startsWith(platform::toUpperAscii(body), "ORDER BY ")) {
        body = body.substr(9);
    }
    std::string clause;
    for (const std::string& part : platform::split(body, ',')) {
        std::vector<std::string> words;
        for (const std::string& word : platform::split(platform::trim(part), ' ')) {
            if (!word.empty()) {
                words.push_back(platform::toUpperAscii(word));
            }
        }
        // A part is refused when it is empty (e.g. "REC,,NENDO"), when its first word is not a
        // listed column, when it has more than two words, or when its second word is not ASC or
        // DESC. " order by nendo desc, rec" becomes "ORDER BY NENDO DESC,REC".
        const bool known =
            !words.empty() && std::any_of(std::begin(allowed), std::end(allowed),
                                          [&](const char* name) { return words[0] == name; });
        if (!known || words.size() > 2 ||
            (words.size() == 2 && words[1] != "DESC" && words[1] != "ASC")) {
            return std::nullopt;
        }
        clause += (clause.empty() ? "" : ",") + platform::join(words, " ");
    }
    // Text that yields no parts at all is refused too.
    if (clause.empty()) {
        return std::nullopt;
    }
    return "ORDER BY " + clause;
}

}  // namespace rendo
