// The settings registries on real databases: ACCREG and MSD_HOUKOKU of a
// dataset, SYSREG of the system database.

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/TDM.h"
#include "data/TRegValue.h"
#include "db/FbError.h"
#include "platform/AtomicFile.h"
#include "platform/FrameworkSettings.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "tests/data/DataModuleFixture.h"

using namespace rendo;
using rendo::test::querySql;
using rendo::test::runSql;

namespace {

using std::chrono::year;

// Fixture for the registry tests. Each test starts with both the dataset and the system database
// connected. The two helpers read the raw ATEXT or ATYPE of an ACCREG row in the 基本設定 group
// straight from the dataset database, bypassing TDM, so a test can check what was really stored.
// Later tests compare a deleted row's text with "", so an absent row reads as an empty string
// here.
class Registry : public test::DataModuleTest {
protected:
    void SetUp() override { connectBoth(); }

    std::string accText(const std::string& item) {
        return querySql(
            datasetDb(),
            "SELECT ATEXT FROM ACCREG WHERE AGROUP='基本設定' AND ACODE='" + item + "'");
    }
    std::string accType(const std::string& item) {
        return querySql(
            datasetDb(),
            "SELECT ATYPE FROM ACCREG WHERE AGROUP='基本設定' AND ACODE='" + item + "'");
    }
};

// One read case: which table the row goes into, the raw text stored in it, the type word passed at
// read time, and the value the read must give. `why` is only the trace label.
struct ReadCase {
    const char* why;
    TRegTable table;
    const char* stored;
    std::string_view typeWord;
    TRegValue expected;
};

// The conversion on read is chosen by the type word the caller passes, not by the row's own type
// column. Each case gets its own item, so all rows live side by side and are read in one pass.
TEST_F(Registry, StoredTextIsReadAsTheRequestedTypeWordWants) {
    // These cases pin down the fallbacks. An empty text reads as one blank. ACCREG upper-cases 論理
    // before comparing, while SYSREG takes only "TRUE". 整数 outside 32 bits reads 0. An impossible
    // day reads kNoDate. 実数 and unknown words give the text "Data Type Error". The lowest integer
    // is written as -2147483647 - 1 because 2147483648 is not an int literal, so negating it would
    // not give an int.
    const ReadCase cases[] = {
        {"text as it is", TRegTable::AccReg, "個別原価", kRegText, TRegValue("個別原価")},
        {"an empty text reads as one blank", TRegTable::AccReg, "", kRegText, TRegValue(" ")},
        {"ACCREG upper-cases 論理", TRegTable::AccReg, "true", kRegBoolean, TRegValue(true)},
        {"SYSREG compares 論理 as stored", TRegTable::SysReg, "true", kRegBoolean,
         TRegValue(false)},
        {"SYSREG TRUE", TRegTable::SysReg, "TRUE", kRegBoolean, TRegValue(true)},
        {"unreadable 整数 is 0", TRegTable::AccReg, "abc", kRegInteger, TRegValue(0)},
        {"整数 above the integer range is 0", TRegTable::AccReg, "2147483648", kRegInteger,
         TRegValue(0)},
        {"整数 below the integer range is 0", TRegTable::SysReg, "-2147483649", kRegInteger,
         TRegValue(0)},
        {"整数 at the edge of the range", TRegTable::AccReg, "-2147483648", kRegInteger,
         TRegValue(-2147483647 - 1)},
        {"整数", TRegTable::SysReg, "-42", kRegInteger, TRegValue(-42)},
        {"日付 yyyy/mm/dd", TRegTable::AccReg, "2024/02/29", kRegDate,
         TRegValue(Date{year{2024} / 2 / 29})},
        {"no such day is the zero date", TRegTable::AccReg, "2023/02/29", kRegDate,
         TRegValue(kNoDate)},
        {"金額 four decimals", TRegTable::AccReg, "-1234.5678", kRegMoney,
         TRegValue(Money::fromTenThousandths(-12345678))},
        {"実数 in ACCREG", TRegTable::AccReg, "0.125", kRegReal, TRegValue(0.125)},
        {"実数 is no type word of SYSREG", TRegTable::SysReg, "0.125", kRegReal,
         TRegValue("Data Type Error")},
        {"an unknown type word", TRegTable::AccReg, "1", "数値", TRegValue("Data Type Error")},
    };
    std::string accInserts, sysInserts;
    // The item name comes from the array index, so case 3 is stored as 'item3'. The read loop
    // rebuilds the same name from the same index, so both loops must walk the cases in the same
    // order.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string item = "'item" + std::to_string(i) + "'";
        const std::string stored = std::string("'") + cases[i].stored + "'";
        // The row's own type word is deliberately another one: it does not count.
        if (cases[i].table == TRegTable::AccReg) {
            // ACCREG rows all go under group 'G', and the read passes "G" as well.
            accInserts += "INSERT INTO ACCREG VALUES ('G'," + item + ",'文字'," + stored + ");\n";
        } else {
            // SYSREG rows all go under operator code 7, which the read passes too.
            sysInserts += "INSERT INTO SYSREG VALUES (7," + item + ",'文字'," + stored + ");\n";
        }
    }
    // The inserts are gathered into one script per database, so each database gets a single runSql
    // call. Five cases go to SYSREG and the other eleven to ACCREG.
    runSql(datasetDb(), accInserts);
    runSql(systemDb(), sysInserts);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ReadCase& c = cases[i];
        SCOPED_TRACE(c.why);
        const std::string item = "item" + std::to_string(i);
        // ReadAccReg returns the value directly. funcGetSysReg returns an optional, which is
        // nullopt when the read fails, so .value() throws here if a system read failed. "default"
        // is never expected, since every row exists.
        const TRegValue value = c.table == TRegTable::AccReg
                                    ? m_dm->ReadAccReg("G", item, c.typeWord, "default")
                                    : m_dm->funcGetSysReg(item, c.typeWord, 7, "default").value();
        EXPECT_EQ(value, c.expected) << "read " << value.asString();
    }
    // Odd input is mapped to a fallback value without any message to the user.
    EXPECT_TRUE(messages().empty());
}

// Reading a row that does not exist inserts it. The new row gets the requested type word and the
// default text, and the call returns the default converted by that type word, so "5" becomes the
// integer 5.
TEST_F(Registry, ReadingAMissingSettingCreatesItWithTheDefault) {
    EXPECT_EQ(m_dm->ReadAccReg("基本設定", "科目コード桁数", kRegInteger, "5"), TRegValue(5));
    EXPECT_EQ(accType("科目コード桁数"), "整数");
    EXPECT_EQ(accText("科目コード桁数"), "5");

    // The long form takes an explicit operator code. The stored row is checked as STYPE '=' STEXT,
    // here "整数=1".
    const auto check = m_dm->funcGetSysReg("データ破損チェック区", kRegInteger, 100009999, "1");
    EXPECT_EQ(check, TRegValue(1));
    EXPECT_EQ(
        querySql(systemDb(), "SELECT STYPE || '=' || STEXT FROM SYSREG WHERE OPCODE=100009999"),
        "整数=1");
    // The short form belongs to the logged-on operator.
    m_dm->funcGetSysReg("サーバのデータの場所", kRegInteger, "0");
    // The three-argument call is expected to have written its row under OPCODE 100000012.
    EXPECT_EQ(querySql(systemDb(), "SELECT STEXT FROM SYSREG WHERE OPCODE=100000012"), "0");
}

// One write case: the type word, the value written, and the exact text it must leave in ATEXT.
// `why` also serves as the item code, so each case writes its own row.
struct WriteCase {
    const char* why;
    std::string_view typeWord;
    TRegValue value;
    const char* stored;
};

TEST_F(Registry, ValuesAreStoredInTheTextFormOfTheirTypeWordAndReadBack) {
    // Money is held in ten-thousandths: 12345000 is 1234.5000, which is stored with trailing zeros
    // dropped as "1234.5". Whole yen -3 is stored as "-3". 1e21 is stored in plain digits, not
    // exponent form. kNoDate is stored as empty text.
    const WriteCase cases[] = {
        {"論理 true", kRegBoolean, TRegValue(true), "TRUE"},
        {"論理 false", kRegBoolean, TRegValue(false), "FALSE"},
        {"the zero date is empty", kRegDate, TRegValue(kNoDate), ""},
        {"日付", kRegDate, TRegValue(Date{year{2025} / 3 / 31}), "2025/03/31"},
        {"整数", kRegInteger, TRegValue(-7), "-7"},
        {"金額 without trailing zeros", kRegMoney, TRegValue(Money::fromTenThousandths(12345000)),
         "1234.5"},
        {"金額 of whole yen", kRegMoney, TRegValue(Money::fromYen(-3)), "-3"},
        {"実数 shortest plain form", kRegReal, TRegValue(0.1), "0.1"},
        {"実数 large", kRegReal, TRegValue(1e21), "1000000000000000000000"},
        {"文字", kRegText, TRegValue("山田 &<"), "山田 &<"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.why);
        m_dm->WriteAccReg("基本設定", c.why, c.typeWord, c.value);
        EXPECT_EQ(accText(c.why), c.stored);
        // The default "x" must not be used, because the write has just created the row.
        EXPECT_EQ(m_dm->ReadAccReg("基本設定", c.why, c.typeWord, "x"), c.value);
    }
    // Repeats the round trip through SYSREG under operator 3. It skips 実数, which SYSREG reads as
    // "Data Type Error".
    for (const WriteCase& c : cases) {
        if (c.typeWord == kRegReal) {
            continue;  // no type word of SYSREG
        }
        SCOPED_TRACE(std::string("SYSREG ") + c.why);
        // ASSERT ends the test at the first failed write, since the read that follows would then
        // mean nothing.
        ASSERT_TRUE(m_dm->funcPutSysReg(c.why, c.typeWord, 3, c.value));
        EXPECT_EQ(m_dm->funcGetSysReg(c.why, c.typeWord, 3, "x"), c.value);
    }
}

// The first write creates the row with type 整数. The second write, given 文字, changes only the text,
// so ATYPE stays 整数 and ATEXT becomes "3". An unknown word ("数値") still creates a row carrying
// that word, but with empty text.
TEST_F(Registry, AnUpdateKeepsTheRowsTypeWordAndAnUnknownWordStoresNothing) {
    m_dm->WriteAccReg("基本設定", "合算データ数", kRegInteger, TRegValue(2));
    m_dm->WriteAccReg("基本設定", "合算データ数", kRegText, TRegValue("3"));
    EXPECT_EQ(accType("合算データ数"), "整数");
    EXPECT_EQ(accText("合算データ数"), "3");
    m_dm->WriteAccReg("基本設定", "不明", "数値", TRegValue(9));
    EXPECT_EQ(accText("不明"), "");
    EXPECT_EQ(accType("不明"), "数値");
    // A value that is not of the kind is refused before anything is written.
    EXPECT_THROW(m_dm->WriteAccReg("基本設定", "合算データ数", kRegInteger, TRegValue("abc")),
                 std::invalid_argument);
    // The refused write left the earlier "3" in place.
    EXPECT_EQ(accText("合算データ数"), "3");

    // Deleting removes the row itself. The count of 0 proves the row is gone, not just blanked.
    m_dm->DeleteAccReg("基本設定", "合算データ数");
    EXPECT_EQ(accText("合算データ数"), "");
    EXPECT_EQ(querySql(datasetDb(), "SELECT COUNT(*) FROM ACCREG WHERE ACODE='合算データ数'"), "0");
}

TEST_F(Registry, PicturesAndMemosRoundTripThroughTheBlobRegistry) {
    // The length 12 is given explicitly because the literal holds a NUL byte. Without it the
    // string would stop after "BM".
    const std::string picture("BM\0\x01\xff binary", 12);
    const std::string source = m_dir.write("logo.bmp", picture);
    // 画像 and JPG entries take a file path and store that file's bytes. メモ stores the given text
    // itself.
    m_dm->WriteAccRegBlob("印刷", "ロゴ", "画像", source);
    m_dm->WriteAccRegBlob("印刷", "備考", "メモ", "一行目\n二行目");
    m_dm->WriteAccRegBlob("印刷", "写真", "JPG", source);

    // Reading a picture writes its bytes to a new file in the framework's TemporaryDir and returns
    // that path. The file name starts with "accreg-", and its extension follows the entry type:
    // .bmp for 画像, .jpg for JPG.
    const auto file = m_dm->ReadAccRegBlob("印刷", "ロゴ");
    ASSERT_TRUE(file);
    EXPECT_EQ(platform::extractFileDir(*file), platform::frameworkSettings().TemporaryDir);
    EXPECT_TRUE(platform::startsWith(platform::extractFileName(*file), "accreg-"));
    EXPECT_TRUE(platform::endsWith(*file, ".bmp"));
    EXPECT_EQ(platform::readFileBytes(*file), picture);
    const auto jpg = m_dm->ReadAccRegBlob("印刷", "写真");
    ASSERT_TRUE(jpg);
    EXPECT_TRUE(platform::endsWith(*jpg, ".jpg"));
    // Read again at once (so, almost always, in the same second): a file of
    // its own, the first one left as it is.
    const auto again = m_dm->ReadAccRegBlob("印刷", "ロゴ");
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *file);
    EXPECT_EQ(platform::readFileBytes(*file), picture);

    // A memo comes back as its text, not as a file path. An item that does not exist gives
    // nullopt.
    EXPECT_EQ(m_dm->ReadAccRegBlob("印刷", "備考"), "一行目\n二行目");
    EXPECT_EQ(m_dm->ReadAccRegBlob("印刷", "ない"), std::nullopt);
    // A source file that does not exist raises runtime_error.
    EXPECT_THROW(m_dm->WriteAccRegBlob("印刷", "ロゴ", "画像", m_dir.file("missing.bmp")),
                 std::runtime_error);
}

// Reading a report text that has no row creates the row and returns the default. An empty default
// gives " ". Once MDTEXT1 is set, the stored text wins over the default.
TEST_F(Registry, ReportTextsKeepTheirDefaultUntilATextIsStored) {
    EXPECT_EQ(m_dm->ReadReportText("報告", "表題", kRegText, ""), " ");
    EXPECT_EQ(m_dm->ReadReportText("報告", "氏名", kRegText, "山田"), "山田");
    runSql(datasetDb(), "UPDATE MSD_HOUKOKU SET MDTEXT1='鈴木' WHERE MDCODE='氏名'");
    EXPECT_EQ(m_dm->ReadReportText("報告", "氏名", kRegText, "山田"), "鈴木");
    // Exactly two rows exist, 表題 and 氏名. The second read of 氏名 created no new row.
    EXPECT_EQ(querySql(datasetDb(), "SELECT COUNT(*) FROM MSD_HOUKOKU"), "2");
}

// When the caller has already started the transaction, TDM works inside it and leaves it running.
// Rolling it back undoes both the write and the row that the read of a missing item inserted, so
// ACCREG ends up empty.
TEST_F(Registry, ReadsAndWritesJoinTheCallersTransaction) {
    db::Transaction& transaction = m_dm->IBTransactionDAT();
    transaction.start();
    m_dm->WriteAccReg("基本設定", "一括税抜処理", kRegInteger, TRegValue(1));
    m_dm->ReadAccReg("基本設定", "過去明細取り込み", kRegInteger, "0");
    EXPECT_TRUE(transaction.active()) << "the caller's transaction stays the caller's";
    transaction.rollback();
    EXPECT_EQ(querySql(datasetDb(), "SELECT COUNT(*) FROM ACCREG"), "0");

    // The system side behaves the same way: funcPutSysReg joins IBTransactionDEF, and the rollback
    // leaves SYSREG empty.
    db::Transaction& system = m_dm->IBTransactionDEF();
    system.start();
    ASSERT_TRUE(m_dm->funcPutSysReg("表示", kRegBoolean, 3, TRegValue(true)));
    system.rollback();
    EXPECT_EQ(querySql(systemDb(), "SELECT COUNT(*) FROM SYSREG"), "0");
}

// On the dataset side, a failure raises FbError without any message, and the transaction the read
// started is rolled back. On the system side, each failure is caught and shown as one message,
// logged, and returned as nullopt or false.
TEST_F(Registry, DatasetFailuresRaiseWhileSystemFailuresAreReported) {
    runSql(datasetDb(), "DROP TABLE ACCREG");
    EXPECT_THROW(m_dm->ReadAccReg("基本設定", "科目コード桁数", kRegInteger, "0"), db::FbError);
    EXPECT_FALSE(m_dm->IBTransactionDAT().active()) << "what it started is rolled back";
    EXPECT_TRUE(messages().empty());

    runSql(systemDb(), "DROP TABLE SYSREG");
    EXPECT_EQ(m_dm->funcGetSysReg("データ破損チェック区", kRegInteger, 100009999, "1"),
              std::nullopt);
    EXPECT_FALSE(m_dm->funcPutSysReg("データ破損チェック区", kRegInteger, 100009999, TRegValue(0)));
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_TRUE(platform::startsWith(messages()[0], "システム共通変数の取得に失敗しました。"));
    EXPECT_TRUE(platform::startsWith(messages()[1], "システム共通変数の保存に失敗しました。"));
    // The log entry names the function and carries the engine status in brackets.
    EXPECT_NE(lastLog().find("Error=TDM.funcPutSysReg [335544569]"), std::string::npos);
    EXPECT_FALSE(m_dm->IBTransactionDEF().active());
}

}  // namespace
