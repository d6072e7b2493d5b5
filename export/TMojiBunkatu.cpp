/*
 * Splits a text into items at the Delimiter character, with optional double-quoted fields, and
 * keeps them for Count, Item and Items. Split rebuilds the whole list on each call, so the other
 * methods always show the latest split.
 */
#include "export/TMojiBunkatu.h"

namespace rendo {

namespace {

bool isBlank(char c) {
    // The cast to unsigned char makes only space and the control bytes blank. Bytes of 0x80 and
    // above, such as those of multibyte text, stay part of a field.
    return static_cast<unsigned char>(c) <= ' ';
}

constexpr char kQuote = '"';

}  // namespace

void TMojiBunkatu::Split(std::string_view text) {
    m_items.clear();
    size_t p = 0;
    const size_t end = text.size();
    auto skipBlanks = [&] {
        while (p < end && isBlank(text[p])) {
            ++p;
        }
    };
    skipBlanks();
    while (p < end) {
        std::string item;
        if (text[p] == kQuote) {
            // Up to the closing quote (or the end); "" inside is one quote.
            ++p;
            while (p < end) {
                if (text[p] == kQuote) {
                    // A quoted field that is never closed runs to the end of the text.
                    if (p + 1 < end && text[p + 1] == kQuote) {
                        item.push_back(kQuote);
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item.push_back(text[p++]);
            }
        } else {
            const size_t start = p;
            while (p < end && !isBlank(text[p]) && text[p] != Delimiter) {
                ++p;
            }
            item.assign(text.substr(start, p - start));
        }
        m_items.push_back(std::move(item));
        skipBlanks();
        if (p < end && text[p] == Delimiter) {
            // Only a delimiter that is the very last character adds the empty item. "a," gives
            // {"a", ""}, but "a, " gives {"a"}, and ",," gives {"", "", ""}.
            if (p + 1 == end) {
                m_items.emplace_back();
            }
            ++p;
            skipBlanks();
        }
    }
    // This also applies to a text of blanks only.
    if (m_items.empty()) {
        m_items.emplace_back();
    }
}

std::string TMojiBunkatu::Item(int index) const {
    // A negative index and one at or past Count() both give an empty text, with no throw.
    if (index < 0 || index >= Count()) {
        return {};
    }
    return m_items[static_cast<size_t>(index)];
}

}  // namespace rendo
