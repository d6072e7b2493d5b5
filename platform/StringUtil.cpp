/*
 * Text helpers with no shared state: trimming, ASCII case folding, prefix and suffix tests,
 * substitution, splitting and joining, strict integer parsing, UTF-8 and control-character checks,
 * and key lookup in key=value lines. Each takes string_views and returns a new string or a
 * verdict.
 */
#include "platform/StringUtil.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace rendo::platform {

namespace {
// Bytes 0 to 32 count: space, tab, line breaks and the other C0 controls. The cast keeps UTF-8
// bytes from 0x80 up from reading as negative, and so as blank.
bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

std::string trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    // An all-blank text ends with begin equal to end and yields an empty string.
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string toUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Only ASCII letters change; UTF-8 multibyte sequences pass through, as their bytes are
        // all 0x80 or above.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && toUpperAscii(a) == toUpperAscii(b);
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty pattern would match at every position without advancing, so the text comes back
    // unchanged.
    if (from.empty()) {
        return std::string(text);
    }
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        // Searching resumes after the inserted text, so replacing "a" by "aa" in "aa" gives "aaaa"
        // and stops.
        pos = hit + from.size();
    }
}

std::vector<std::string> split(std::string_view text, char delimiter) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(delimiter, pos);
        if (hit == std::string_view::npos) {
            // Empty parts are kept: "a::b" on ':' gives "a", "", "b", and an empty text gives one
            // empty part.
            parts.emplace_back(text.substr(pos));
            return parts;
        }
        parts.emplace_back(text.substr(pos, hit - pos));
        pos = hit + 1;
    }
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // A "\r" followed by "\n" ends one line: "a\r\nb" gives "a", "b", while "a\r\rb" gives
            // "a", "", "b".
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out.append(separator);
        }
        out.append(parts[i]);
    }
    return out;
}

std::optional<long long> parseInteger(std::string_view text) {
    std::string t = trim(text);
    std::string_view digits = t;
    // from_chars accepts '-' but not '+', so a leading plus is dropped first.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    long long value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole trimmed text must be consumed: "12x" is refused, as are empty text and values
    // beyond long long.
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte fixes the length and the range of the second byte,
        // which rules out overlong forms (E0 80..9F, F0 80..8F), surrogates
        // (ED A0..BF) and code points above U+10FFFF (F4 90..BF, F5..FF).
        size_t extra = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // Too few bytes are left after the lead: a three-byte lead with two bytes remaining gives
        // size - i = 2, which is <= 2.
        if (text.size() - i <= extra) {
            return false;
        }
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) {
            return false;
        }
        for (size_t k = 2; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += extra + 1;
    }
    return true;
}

std::optional<std::string> valueOfLine(const std::vector<std::string>& lines,
                                       std::string_view key) {
    for (const std::string& line : lines) {
        size_t eq = line.find('=');
        // The first matching line wins; the value is all after the first '=', untrimmed, so "Name
        // = x" gives " x".
        if (eq != std::string::npos && equalsIgnoreCase(trim(line.substr(0, eq)), trim(key))) {
            return line.substr(eq + 1);
        }
    }
    return std::nullopt;
}

bool hasControlCharacter(std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up, and so any UTF-8 text, never count.
        if (u < 0x20 || u == 0x7f) {
            return true;
        }
    }
    return false;
}

}  // namespace rendo::platform
