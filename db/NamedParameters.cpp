#include "db/NamedParameters.h"

#include "platform/StringUtil.h"

namespace rendo::db {
namespace {

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}

// Copies a quoted run starting at `i` (the opening quote) up to and including
// its closing quote; a doubled quote inside stays part of the run.
size_t copyQuoted(std::string_view sql, size_t i, std::string& out) {
    const char quote = sql[i];
    out += quote;
    ++i;
    while (i < sql.size()) {
        out += sql[i];
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                out += sql[i + 1];
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;  // an unterminated literal: the engine will say so
}

}  // namespace

std::vector<size_t> NamedParameters::positionsOf(std::string_view name) const {
    std::vector<size_t> positions;
    const std::string wanted = platform::toUpperAscii(name);
    for (size_t i = 0; i < names.size(); ++i) {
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
        if (c == '\'' || c == '"') {
            i = copyQuoted(sql, i, out);
        } else if (c == '-' && next == '-') {
            const size_t end = sql.find('\n', i);
            const size_t stop = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(i, stop - i));
            i = stop;
        } else if (c == '/' && next == '*') {
            const size_t end = sql.find("*/", i + 2);
            const size_t stop = end == std::string_view::npos ? sql.size() : end + 2;
            out.append(sql.substr(i, stop - i));
            i = stop;
        } else if (c == ':' && isNameChar(next)) {
            size_t end = i + 1;
            while (end < sql.size() && isNameChar(sql[end])) {
                ++end;
            }
            result.names.push_back(platform::toUpperAscii(sql.substr(i + 1, end - i - 1)));
            out += '?';
            i = end;
        } else {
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
