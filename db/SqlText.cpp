/*
 * Finds where a literal, quoted identifier or comment starting at an offset ends, so callers such
 * as the script splitter can skip text where terminators and markers are only text.
 */
#include "db/SqlText.h"

namespace rendo::db {

std::size_t endOfQuotedOrComment(std::string_view sql, std::size_t at) {
    if (at >= sql.size()) {
        return at;
    }
    const char c = sql[at];
    const char next = at + 1 < sql.size() ? sql[at + 1] : '\0';
    if (c == '\'' || c == '"') {
        // A doubled quote inside stays part of the run.
        std::size_t i = at + 1;
        while (i < sql.size()) {
            if (sql[i] == c) {
                if (i + 1 < sql.size() && sql[i + 1] == c) {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return sql.size();
    }
    if (c == '-' && next == '-') {
        // The line break is left to the caller: for "-- x\nSELECT" the result is the break's
        // offset, so the text after the comment stays parted from the text before.
        const std::size_t end = sql.find('\n', at);
        return end == std::string_view::npos ? sql.size() : end;
    }
    if (c == '/' && next == '*') {
        const std::size_t end = sql.find("*/", at + 2);
        return end == std::string_view::npos ? sql.size() : end + 2;
    }
    return at;
}

}  // namespace rendo::db
