/*
 * Checks the UTF-8 validator against byte sequences at the edges of well-formed UTF-8, and the
 * integer parser against blanks, signs and trailing text.
 */
#include <gtest/gtest.h>

#include "platform/StringUtil.h"

using namespace rendo::platform;

TEST(StringUtil, RecognisesWellFormedUtf8) {
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    } cases[] = {
        {"ASCII", "C:/data/0001", true},
        {"Japanese with an IBM extension kanji", "髙橋農園", true},
        {"four-byte character", "😀", true},
        {"lone continuation byte", "\x80", false},
        {"lead byte at the end", "abc\xE3\x81", false},
        {"overlong slash", "\xC0\xAF", false},
        {"above U+10FFFF", "\xF5\x80\x80\x80", false},
        {"code page 932 bytes", "\x82\xA0", false},
        {"overlong three-byte slash", "\xE0\x80\xAF", false},
        {"smallest three-byte form", "\xE0\xA0\x80", true},
        {"overlong four-byte form", "\xF0\x8F\xBF\xBF", false},
        {"smallest four-byte form", "\xF0\x90\x80\x80", true},
        {"surrogate U+D800", "\xED\xA0\x80", false},
        {"last before the surrogates U+D7FF", "\xED\x9F\xBF", true},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"U+110000", "\xF4\x90\x80\x80", false},
        {"four-byte form cut short", "\xF0\x90\x80", false},
    };
    // One loop checks every case, so SCOPED_TRACE puts the case's label into any failure message
    // to show which one failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isValidUtf8(c.text), c.valid);
    }
}

TEST(StringUtil, ParsesWholeIntegersOnly) {
    // Blanks around the number are allowed.
    EXPECT_EQ(parseInteger(" 120 "), 120);
    EXPECT_EQ(parseInteger("-5"), -5);
    // A leading plus sign is taken, as the minus above is.
    EXPECT_EQ(parseInteger("+7"), 7);
    EXPECT_EQ(parseInteger("abc"), std::nullopt);
    // Trailing text rejects the whole input instead of giving back the leading number 12.
    EXPECT_EQ(parseInteger("12a"), std::nullopt);
    EXPECT_EQ(parseInteger(""), std::nullopt);
}
