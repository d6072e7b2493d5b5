/*
 * Checks the Firebird status-text table and its lookup. Every entry must be one non-empty sentence
 * in full-width parentheses with no '@' placeholder. The table's codes must be exactly the listed
 * ranges, in ascending order. GetFbErrorText must return each entry's text and honour an entry's
 * single-SQL-code condition. Any code without a description must get a single blank.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/FbErrorText.h"
#include "platform/StringUtil.h"

using namespace rendo;

namespace {

// The status codes that have a description, as ranges of Firebird's numbering.
struct CodeRange {
    int first, last;
};
// Bounds are inclusive, and the ranges add up to 368 codes: 335544321..335544378 alone gives 58,
// and the single-code ranges give 1 each.
constexpr CodeRange kDescribedCodes[] = {
    {335544321, 335544378}, {335544380, 335544384}, {335544386, 335544386}, {335544388, 335544397},
    {335544403, 335544416}, {335544418, 335544421}, {335544424, 335544439}, {335544441, 335544447},
    {335544450, 335544467}, {335544469, 335544504}, {335544506, 335544701}, {335544788, 335544788},
    {336330766, 336330766}, {336330817, 336330817},
};

TEST(FbErrorTextTest, EveryDescribedCodeHasOneSentenceInFullWidthParentheses) {
    std::vector<int> expected;
    for (const CodeRange& range : kDescribedCodes) {
        for (int code = range.first; code <= range.last; ++code) {
            expected.push_back(code);
        }
    }
    std::vector<int> actual;
    for (const FbErrorTextEntry& entry : fbErrorTextTable()) {
        actual.push_back(entry.status);
        SCOPED_TRACE(entry.status);
        const std::string text = entry.text;
        EXPECT_TRUE(platform::startsWith(text, "（") && platform::endsWith(text, "）")) << text;
        // The text must be longer than the bare pair of parentheses, so an entry with nothing
        // inside them fails.
        EXPECT_GT(text.size(), std::string("（）").size());
        EXPECT_EQ(text.find('@'), std::string::npos) << "placeholder left in " << text;
        // An entry tied to one SQL code is looked up with that code. An unrestricted entry is
        // looked up with -999 and must still give its text, so that text cannot depend on the SQL
        // code.
        const int sqlCode = entry.onlyWithSqlCode != 0 ? entry.onlyWithSqlCode : -999;
        EXPECT_EQ(GetFbErrorText(entry.status, sqlCode), text);
    }
    EXPECT_EQ(actual.size(), 368u);
    EXPECT_EQ(actual, expected);  // also proves the ascending order the lookup relies on
}

TEST(FbErrorTextTest, QuotedDescriptionsAndSqlCodeConditions) {
    struct Row {
        int status, sqlCode;
        const char* expected;
        const char* source;
    };
    // Each row pairs a status and SQL code with the exact text. A single blank is expected for a
    // code outside the table, a gap between ranges, status 0, and a conditional entry asked with
    // another SQL code.
    const Row rows[] = {
        {335544321, -802,
         "（算術式の例外，数値のオーバーフロー，文字列の切り捨てのいずれかが発生しました）",
         "quoted"},
        {335544324, -904, "（データベースハンドルが無効です。有効な接続がありません）", "quoted"},
        {335544333, -902, "（isc 内部のソフトウェア一貫性チェック）", "quoted"},
        {335544344, -902, "（ファイルの入出力エラーが発生しました）", "quoted"},
        {335544345, -901, "（NO WAIT トランザクションのロックが衝突しています）", "quoted"},
        {335544349, -803,
         "（指定のコード（索引）は既に登録されています。『索引は重複値を格納できません』）",
         "quoted"},
        {335544352, -551, "（アクセスは許可されていません）", "quoted"},
        {336330766, 0, "（データベースの上書きはできません。）", "quoted"},
        {335544788, -901,
         "（操作を実行することができません。データベースのSYSDBAか所有者のどちらかでなければなり"
         "ません。）",
         "quoted, only with SQL code -901"},
        {335544788, -902, " ", "other SQL code: single blank"},
        {336330817, -902, "（ディレクトリ名・データーベスに全角文字は使用できません。）",
         "quoted, only with SQL code -902"},
        {336330817, -901, " ", "other SQL code: single blank"},
        {335544721, -902, " ", "network failure is not in the table"},
        {335544379, 0, " ", "gap between described codes"},
        {0, 0, " ", "no code at all"},
    };
    for (const Row& row : rows) {
        // The trace joins status, SQL code and the row's reason so that a failing row can be told
        // apart from the others.
        SCOPED_TRACE(std::to_string(row.status) + "/" + std::to_string(row.sqlCode) + ": " +
                     row.source);
        EXPECT_EQ(GetFbErrorText(row.status, row.sqlCode), row.expected);
    }
}

}  // namespace
