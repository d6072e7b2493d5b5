#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers shared by every layer. Texts are UTF-8; case folding is
// ASCII only, as the names it is used on (INI sections and keys, SQL names,
// type words compared upper-case) are ASCII, and Japanese has no case.
namespace rendo::platform {

std::string trim(std::string_view text);  // blanks and control characters at both ends
std::string toUpperAscii(std::string_view text);
std::string toLowerAscii(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);
std::vector<std::string> split(std::string_view text, char delimiter);
// Lines of a text; "\r\n", "\n" and "\r" all end a line; no empty last line.
std::vector<std::string> splitLines(std::string_view text);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
// Whole-text decimal integer (optional sign, surrounding blanks allowed).
std::optional<long long> parseInteger(std::string_view text);
// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);
// A C0 control character (a line break, a tab, ...) or DEL anywhere in it.
bool hasControlCharacter(std::string_view text);
// The value of "key" in lines of the form key=value (key compared without case).
std::optional<std::string> valueOfLine(const std::vector<std::string>& lines, std::string_view key);

}  // namespace rendo::platform
