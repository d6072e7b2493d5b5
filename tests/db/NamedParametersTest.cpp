/*
 * Tests rewriteNamedParameters, which turns each :NAME marker in SQL text into a ? placeholder and
 * returns the rewritten text with the names in placeholder order, and positionsOf, which finds
 * every placeholder index of a name. Names come back upper-cased; string literals, double-quoted
 * identifiers and comments pass through untouched, and a ? already present takes a position with
 * an empty name.
 */
#include <gtest/gtest.h>

#include "db/NamedParameters.h"

using rendo::db::rewriteNamedParameters;

// Each case gives the SQL going in, the SQL expected out and the names in position order.
TEST(NamedParameters, RewritesNamesAndLeavesQuotedTextAndCommentsAlone) {
    struct Case {
        const char* what;
        const char* sql;
        const char* rewritten;
        // One entry per placeholder, in order, with repeats kept and an empty name for a bare ?.
        std::vector<std::string> names;
    } cases[] = {
        {"plain names, upper-cased",
         "SELECT * FROM T WHERE A=:rec AND B=:Groupid",
         "SELECT * FROM T WHERE A=? AND B=?",
         {"REC", "GROUPID"}},
        {"one name used twice keeps both positions",
         "WHERE A=:X OR B=:X",
         "WHERE A=? OR B=?",
         {"X", "X"}},
        {"name ends at a parenthesis or comma",
         "FROM P(:PCNAME,:GROUPID)",
         "FROM P(?,?)",
         {"PCNAME", "GROUPID"}},
        {"several lines",
         "UPDATE T\nSET A=:A\nWHERE (REC=:REC)",
         "UPDATE T\nSET A=?\nWHERE (REC=?)",
         {"A", "REC"}},
        {"string literal", "WHERE A=':NOT' AND B=:YES", "WHERE A=':NOT' AND B=?", {"YES"}},
        {"doubled quote inside a literal",
         "WHERE A='it'':s :NOT' AND B=:YES",
         "WHERE A='it'':s :NOT' AND B=?",
         {"YES"}},
        {"double-quoted identifier",
         "SELECT \"A:NOT\" FROM T WHERE B=:YES",
         "SELECT \"A:NOT\" FROM T WHERE B=?",
         {"YES"}},
        {"line comment",
         "SELECT 1 -- :NOT here\nFROM T WHERE B=:YES",
         "SELECT 1 -- :NOT here\nFROM T WHERE B=?",
         {"YES"}},
        {"block comment over lines",
         "SELECT /* :NOT\n :NOR */ A FROM T WHERE B=:YES",
         "SELECT /* :NOT\n :NOR */ A FROM T WHERE B=?",
         {"YES"}},
        {"a colon without a name stays",
         "SELECT 'a' || ':' FROM T WHERE X = : Y",
         "SELECT 'a' || ':' FROM T WHERE X = : Y",
         {}},
        {"a '?' already there takes a position without a name",
         "WHERE A=? AND B=:B",
         "WHERE A=? AND B=?",
         {"", "B"}},
        {"Japanese literal passes unchanged",
         "WHERE ENTTEXT<>'空き領域' AND N=:N",
         "WHERE ENTTEXT<>'空き領域' AND N=?",
         {"N"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = rewriteNamedParameters(c.sql);
        EXPECT_EQ(parsed.sql, c.rewritten);
        EXPECT_EQ(parsed.names, c.names);
    }
}

// positionsOf ignores case and matches only whole names: the placeholders here are 0, 1 and 2, so
// GroupId1 gives 0 and 2, and GROUPID, a prefix of GROUPID1, gives none.
TEST(NamedParameters, FindsEveryPositionOfANameWithoutCase) {
    const auto parsed = rewriteNamedParameters("WHERE A=:GROUPID1 OR B=:REC OR C=:groupid1");
    EXPECT_EQ(parsed.positionsOf("GroupId1"), (std::vector<size_t>{0, 2}));
    EXPECT_EQ(parsed.positionsOf("REC"), (std::vector<size_t>{1}));
    EXPECT_TRUE(parsed.positionsOf("GROUPID").empty()) << "a prefix is not the name";
}
