#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rendo::db {

// A statement whose named parameters (":REC") were replaced by the positional
// markers that Firebird understands.
struct NamedParameters {
    std::string sql;
    // For each position, the parameter's name in upper case; a "?" that was
    // already in the text has an empty name.
    std::vector<std::string> names;

    // Positions (from 0) of one name, compared without case; empty when the
    // statement does not use it.
    std::vector<size_t> positionsOf(std::string_view name) const;
};

// Rewrites ":NAME" (a letter, digit, '_' or '$' after the colon) to "?". Text
// inside string literals ('it''s :not'), double-quoted identifiers
// ("A:B"), line comments (-- :x) and block comments (/* :x */) is left alone.
NamedParameters rewriteNamedParameters(std::string_view sql);

}  // namespace rendo::db
