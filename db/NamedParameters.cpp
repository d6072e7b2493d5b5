/*
 * Turns ":NAME" parameters into Firebird's "?" markers in a single left-to-right pass. Quoted text
 * and comments are copied unchanged, and each marker's upper-cased name is recorded by its
 * position. positionsOf then maps a name back to every position that uses it, so one name can be
 * bound at several markers.
 */
#include "db/NamedParameters.h"

#include "db/SqlText.h"
#include "platform/StringUtil.h"

namespace rendo::db {
namespace {

// Only ASCII letters, digits, '_' and '$' count, so a byte of a multibyte character ends the name.
bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}

}  // namespace

std::vector<size_t> NamedParameters::positionsOf(std::string_view name) const {
    std::vector<size_t> positions;
    const std::string wanted = platform::toUpperAscii(name);
    for (size_t i = 0; i < names.size(); ++i) {
        // An empty wanted name matches nothing, so the empty names of literal '?' markers are
        // never returned.
        if (!wanted.empty() && names[i] == wanted) {
            positions.push_back(i);
        }
    }
    return positions;
}

NamedParameters rewriteNamedParameters(std::string_view sql) {
    NamedParameters result;
    std::string& out = result.sql;
    out.reserve(sql.size());
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
        // The helper returns i itself when no literal, quoted identifier or comment starts at i.
        const size_t skipped = endOfQuotedOrComment(sql, i);
        if (skipped != i) {
            out.append(sql.substr(i, skipped - i));
            i = skipped;
        } else if (c == ':' && isNameChar(next)) {
            size_t end = i + 1;
            while (end < sql.size() && isNameChar(sql[end])) {
                ++end;
            }
            result.names.push_back(platform::toUpperAscii(sql.substr(i + 1, end - i - 1)));
            out += '?';
            i = end;
        } else {
            // A literal '?' gets an empty name so that each index in names stays aligned with its
            // marker.
            if (c == '?') {
                result.names.emplace_back();
            }
            out += c;
            ++i;
        }
    }
    return result;
}

}  // namespace rendo::db
