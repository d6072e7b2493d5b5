/*
 * Tests for TMojiBunkatu, which splits one line of text into items on a single delimiter character
 * and follows quoted-field rules. Blanks are skipped, quotes keep delimiters, a doubled quote
 * gives one quote, and an unclosed quote runs to the end of the line. Each table case sets
 * Delimiter, calls Split, and compares Items() and Count(). The second test checks the default
 * delimiter, the count before any split, and reads by index.
 */
#include <gtest/gtest.h>

#include "export/TMojiBunkatu.h"

using rendo::TMojiArray;
using rendo::TMojiBunkatu;

TEST(MojiBunkatu, SplitsWithQuotedFieldRules) {
    struct Case {
        const char* what;
        char delimiter;
        std::string text;
        TMojiArray expected;
    } cases[] = {
        {"version text", '.', "10.0.0", {"10", "0", "0"}},
        {"empty text gives one empty item", ',', "", {""}},
        {"only blanks count as empty", ',', "  \t", {""}},
        {"delimiter at the end adds an empty item", ',', "a,", {"a", ""}},
        {"blank after the last delimiter adds none", ',', "a, ", {"a"}},
        {"leading and doubled delimiters", ',', ",a,,b", {"", "a", "", "b"}},
        {"blanks around fields skipped", ',', "  a ,\tb  ", {"a", "b"}},
        {"a blank ends an unquoted field", ',', "a b,c", {"a", "b", "c"}},
        {"quotes keep the delimiter and blanks", ',', "\"a, b\",c", {"a, b", "c"}},
        {"doubled quote inside quotes", ',', "\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"unclosed quote runs to the end", ',', "\"a,b", {"a,b"}},
        {"Japanese text", ',', "髙橋,ﾃﾞｰﾀ", {"髙橋", "ﾃﾞｰﾀ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMojiBunkatu splitter;
        splitter.Delimiter = c.delimiter;
        // The earlier split of a different line shows that Split replaces the items it held before
        // instead of adding to them.
        splitter.Split("stale,items,here");
        splitter.Split(c.text);
        EXPECT_EQ(splitter.Items(), c.expected);
        EXPECT_EQ(splitter.Count(), static_cast<int>(c.expected.size()));
    }
}

TEST(MojiBunkatu, ItemOutsideTheRangeIsEmpty) {
    TMojiBunkatu splitter;
    EXPECT_EQ(splitter.Delimiter, ',');
    EXPECT_EQ(splitter.Count(), 0);
    splitter.Split("x,y");
    EXPECT_EQ(splitter.Item(0), "x");
    EXPECT_EQ(splitter.Item(1), "y");
    // After splitting "x,y", index 2 equals Count(), the first index past the end. That index and
    // -1 both give an empty string rather than failing.
    EXPECT_EQ(splitter.Item(2), "") << "index Count";
    EXPECT_EQ(splitter.Item(-1), "");
}
