/*
 * Tests conversion between UTF-8 and code page 932 in both directions, the byte length of the
 * encoded form, truncation to a byte width, and refusal with EncodingError. Expected encoded bytes
 * are written as escapes.
 */
#include <gtest/gtest.h>

#include "platform/Cp932.h"
#include "platform/EncodingError.h"

using namespace rendo::platform;

TEST(Cp932, ConvertsBothWaysByteExact) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string cp932;
    } cases[] = {
        {"hiragana", "あ", "\x82\xA0"},
        {"IBM extension kanji survives", "髙", "\xFB\xFC"},
        {"half-width katakana stays single byte", "ﾃﾞｰﾀ", "\xC3\xDE\xB0\xC0"},
        {"backslash is not a yen sign", "C:\\data", "C:\\data"},
        {"second byte 0x5C of a double-byte character", "表", "\x95\x5C"},
        {"full-width tilde of period texts", "～", "\x81\x60"},
        {"plain ASCII with markup", "A&B<C>", "A&B<C>"},
        {"ASCII beside kanji: tilde and backslash", "~\\表~", "~\\\x95\x5C~"},
        {"control characters and DEL", "\t\r\n\x1B\x7F", "\t\r\n\x1B\x7F"},
        {"runs of kanji between markup", "<A>看板 3</A><B>ｶﾝﾊﾞﾝ</B>表",
         "<A>\x8A\xC5\x94\xC2 3</A><B>\xB6\xDD\xCA\xDE\xDD</B>\x95\x5C"},
    };
    // Each case must convert both ways exactly, and cp932Length must agree with the encoded byte
    // count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf8ToCp932(c.utf8), c.cp932);
        EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8);
        EXPECT_EQ(cp932Length(c.utf8), c.cp932.size());
    }
}

TEST(Cp932, RefusesWhatCannotBeConverted) {
    // A lead byte at the end of input has no trail byte to pair with.
    EXPECT_THROW(cp932ToUtf8("\x82"), EncodingError) << "a lead byte without its trail byte";
    EXPECT_THROW(cp932ToUtf8("ok\xFF"), EncodingError);
    EXPECT_THROW(utf8ToCp932("絵文字😀"), EncodingError) << "no emoji in code page 932";
    EXPECT_THROW(utf8ToCp932("\xC3"), EncodingError) << "broken UTF-8";
    // The offset counts from the start of the whole text, not of the run of
    // kanji that holds the fault.
    for (const std::string text : {"<A>表</A><B>\xC3</B>", "<A>表</A><B>😀</B>"}) {
        try {
            utf8ToCp932(text);
            // Reached only if no exception was thrown.
            ADD_FAILURE() << "converted: " << text;
        } catch (const EncodingError& error) {
            EXPECT_NE(std::string(error.what()).find("at offset 13"), std::string::npos)
                << error.what();
        }
    }
}

// Widths are in encoded bytes. For "abc髙" at width 4, 髙 needs two bytes but only one is left, so a
// blank pads the width instead.
TEST(Cp932, TruncatesToByteWidthWithoutSplittingACharacter) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t width;
        std::string expected;
    } cases[] = {
        {"short text unchanged", "0.25", 5, "0.25"},
        {"numeric text cut to its first five bytes", "33.333", 5, "33.33"},
        {"double-byte characters that fit whole", "ab髙", 4, "ab髙"},
        {"lead byte of a split character becomes a blank", "abc髙", 4, "abc "},
        {"half-width katakana count one byte", "ﾃﾞｰﾀｰ", 4, "ﾃﾞｰﾀ"},
        {"zero width", "あ", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cp932Truncate(c.text, c.width), c.expected);
    }
}
