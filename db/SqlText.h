#pragma once

#include <cstddef>
#include <string_view>

namespace rendo::db {

// The position just past the string literal ('it''s'), double-quoted
// identifier ("A:B"), line comment (-- up to, not including, the line break)
// or block comment (/* */) that starts at `at`; `at` itself when none starts
// there. Unterminated, it runs to the end of the text: the engine will say so.
// Whoever reads SQL for its own markers (parameter names, terminators) steps
// over these runs, where such markers are only text.
std::size_t endOfQuotedOrComment(std::string_view sql, std::size_t at);

}  // namespace rendo::db
