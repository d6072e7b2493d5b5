// The dataset's basic settings (TACCINF) and the reads around them: kind
// names, the operator's right and usual facility, the data version.

#include <gtest/gtest.h>

#include "data/EDataModuleError.h"
#include "data/TDM.h"
#include "depreciation/TACCINF.h"
#include "platform/FrameworkSettings.h"
#include "platform/StringUtil.h"
#include "tests/data/DataModuleFixture.h"

using namespace rendo;
using platform::frameworkSettings;
using rendo::test::querySql;
using rendo::test::runSql;
using std::chrono::year;

namespace {

// The refusal texts serve as prefixes, and the value at fault is appended in parentheses, e.g.
// "(DataType=5)".
constexpr const char* kDataTypeRefused =
    "このプログラムでは、該当のデータタイプを処理することが出来ません。";
constexpr const char* kCodeTypeRefused =
    "このプログラムでは、該当のコードタイプを処理することが出来ません。";

// Before each test the dataset is filled as an individual's data and both connections are opened;
// tests then change rows with runSql before they read.
class AccInfo : public test::DataModuleTest {
protected:
    void SetUp() override {
        test::fillIndividualDataset(datasetDb());
        connectBoth();
    }
};

TEST_F(AccInfo, BasicSettingsOfAnIndividualsDataset) {
    // fnGetAccInfo returns whether reading succeeded and fills the record that accInf() returns.
    ASSERT_TRUE(m_dm->fnGetAccInfo());
    const TACCINF& a = accInf();
    EXPECT_EQ(a.SHOUGOU, "山田商店");
    EXPECT_EQ(a.DataTypeName, "個人");
    EXPECT_EQ(a.CodeTypeName, "一般");
    EXPECT_FALSE(a.IryouHoujin);
    EXPECT_EQ(a.KISHU, Date{year{2023} / 1 / 1});
    EXPECT_EQ(a.KAISINO, 4);
    // Together with the next line this shows the rates are rounded half away from zero: 8.4999
    // becomes 8 and 10.5 becomes 11.
    EXPECT_EQ(a.OLD_TAX_RATE[0], 8) << "8.4999 rounds to a whole rate";
    EXPECT_EQ(a.NEW_TAX_RATE[0], 11) << "10.5 rounds half away from zero";
    EXPECT_EQ(a.CHG_DAYS[0], Date{year{2019} / 10 / 1});
    EXPECT_EQ(a.GENKA_HWORD[5], "第六");
    EXPECT_EQ(a.KURIKOSI1, 7);
    // The derived periods: the previous year starts on zKISHU, the one before
    // twelve months earlier as ZZKISHU is not set.
    EXPECT_EQ(a.Years[1].First, Date{year{2022} / 1 / 1});
    // With ZZKISHU unset, this period starts twelve months before Years[1].First (2022-01-01 gives
    // 2021-01-01) and ends on 2021-12-31, the day before that.
    EXPECT_EQ(a.Years[2].First, Date{year{2021} / 1 / 1});
    EXPECT_EQ(a.Years[2].Last, Date{year{2021} / 12 / 31});
    EXPECT_EQ(a.KaisiMonths, 3);
    EXPECT_EQ(a.TotalNames[0], "売上原価");
    EXPECT_EQ(a.TotalNames[5], "経費計");
    // A total whose name column is empty reads as an empty string rather than a default name.
    EXPECT_EQ(a.TotalNames[1], "");
    // System accounts of an individual; a corporation's stay empty.
    EXPECT_EQ(a.Genkin.KCODE, "K100");
    EXPECT_EQ(a.Genkin.USERCODE, "101");
    EXPECT_EQ(a.JigyounusiKasi.USERCODE, "201");
    EXPECT_EQ(a.UketoriTegata.KCODE, "");
    EXPECT_EQ(a.FUMEI_KCODE, "999") << "the suspense account as the user knows it";
    EXPECT_EQ(a.BumonCount, 2);
    EXPECT_EQ(a.VersionMajor, 10);
    EXPECT_EQ(m_dm->dataVersionText(), "10.2.3");
    EXPECT_EQ(a.KobetuGenkaName, "個別原価");
    EXPECT_EQ(a.DataPassword, "") << "version 10 keeps it enciphered";
    // Every setting read now exists in the dataset with its default.
    EXPECT_EQ(querySql(datasetDb(), "SELECT COUNT(*) FROM ACCREG"), "20");
    EXPECT_EQ(querySql(datasetDb(), "SELECT ATYPE || ATEXT FROM ACCREG WHERE ACODE='個別原価別名'"),
              "文字個別原価");
    // The data transaction is no longer active after the read; the refusal test below checks the
    // same after a failure.
    EXPECT_FALSE(m_dm->IBTransactionDAT().active());
    EXPECT_TRUE(messages().empty());
}

TEST_F(AccInfo, RegistrySettingsAndTheOlderDataPassword) {
    // The version is lowered to major 6 and row 2 is dropped. The password is then read from
    // ACCREG, and the integer key is given the text 'x' to see how a bad value reads.
    runSql(
        datasetDb(),
        "UPDATE ACCVERSION SET MAJOR=6 WHERE REC=1;"
        "DELETE FROM ACCVERSION WHERE REC=2;"
        "INSERT INTO ACCREG VALUES ('基本設定', 'データパスワード', '文字', '　 secret 　');"
        "INSERT INTO ACCREG VALUES ('減価償却設定', '250%定率法で償却する経過措置', '整数', '1');"
        "INSERT INTO ACCREG VALUES ('基本設定', '合算データ区分', '整数', 'x');"
        "INSERT INTO ACCREG VALUES ('基本設定', '印刷用期間（期首）', '日付', '2023/04/01');");
    ASSERT_TRUE(m_dm->fnGetAccInfo());
    const TACCINF& a = accInf();
    EXPECT_EQ(a.DataPassword, "secret") << "blanks of both widths stripped";
    EXPECT_EQ(a.Keika250Setting, 1);
    // The text 'x' is not an integer, so GassanKbn reads as 0.
    EXPECT_EQ(a.GassanKbn, 0);
    EXPECT_EQ(a.PrintKISHU, Date{year{2023} / 4 / 1});
    // readInteger reads the same key directly and returns the stored 1 instead of the default 0.
    EXPECT_EQ(m_dm->readInteger("減価償却設定", "250%定率法で償却する経過措置", 0), 1);
}

TEST_F(AccInfo, AnOlderDatasetWithoutTheLaterColumnsTakesTheirDefaults) {
    runSql(datasetDb(), "ALTER TABLE ACCDEF1 DROP KURIKOSI1, DROP WEB_HOLDER, DROP GENKA_HWORD6");
    ASSERT_TRUE(m_dm->fnGetAccInfo());
    EXPECT_EQ(accInf().KURIKOSI1, 1) << "TAXDEFUH stands in";
    EXPECT_EQ(accInf().KURIKOSI2, 8);
    EXPECT_EQ(accInf().WEB_HOLDER, "");
    EXPECT_EQ(accInf().GENKA_HWORD[5], "");
}

TEST_F(AccInfo, AMedicalCorporationResolvesItsOwnAccounts) {
    // DATATYPE 3 with CODETYPE 1 is the medical kind (IsIryouHoujinData(3, 1) below). Its ACCDEF2
    // names map to KAMOKUMST codes, e.g. '前期繰越利益' → K400 → USERCODE 401.
    runSql(datasetDb(),
           "UPDATE ACCDEF1 SET DATATYPE=3, CODETYPE=1;"
           "INSERT INTO KAMOKUMST (KCODE, USERCODE) VALUES ('K400', '401');"
           "INSERT INTO ACCDEF2 (KNAME, KCODE) VALUES ('前期繰越利益', 'K400');"
           "INSERT INTO ACCDEF2 (KNAME, KCODE) VALUES ('給料', 'K100');");
    ASSERT_TRUE(m_dm->fnGetAccInfo());
    EXPECT_TRUE(accInf().IryouHoujin);
    EXPECT_EQ(accInf().KurikosiRieki.USERCODE, "401");
    EXPECT_EQ(accInf().Kyuuryou.KCODE, "K100");
    EXPECT_EQ(accInf().JigyounusiKasi.KCODE, "") << "an individual's account";
}

// Each case breaks the dataset in one way. The failure comes as exactly one message with a fixed
// heading, blank lines and a details section, and the transaction is left inactive.
TEST_F(AccInfo, DatasetsThisProgramCannotReadAreRefusedWithTheirReason) {
    struct Case {
        const char* why;
        const char* sql;
        std::string details;
    } const cases[] = {
        {"an unknown data type", "UPDATE ACCDEF1 SET DATATYPE=5",
         std::string(kDataTypeRefused) + "(DataType=5)"},
        {"an unknown code type of an individual", "UPDATE ACCDEF1 SET DATATYPE=2, CODETYPE=5",
         std::string(kCodeTypeRefused) + "(CodeType=5)"},
        {"no basic-settings row", "DELETE FROM ACCDEF1",
         "基本設定(ACCDEF1)のレコードが見つかりませんでした。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Messages are cleared per case, but the SQL changes build up, because nothing restores
        // the rows between cases.
        m_messages.clear();
        runSql(datasetDb(), c.sql);
        EXPECT_FALSE(m_dm->fnGetAccInfo());
        EXPECT_EQ(messages(), std::vector<std::string>{
                                  "基本情報の取得に失敗しました。\n\n\n[詳細情報]\n" + c.details});
        EXPECT_FALSE(m_dm->IBTransactionDAT().active());
    }
}

// GetCodeTypeName is static. With join, it puts the data-type and code-type names together with
// "／", e.g. (2, 2) gives "個人／不動産"; without join, (2, 4) gives the code-type name alone. Refusals
// throw EDataModuleError, and for (1, 2) that is the data-type text with "(CodeType=2)".
TEST(DataModuleNames, KindsOfDatasetsAndTheirNames) {
    struct Case {
        int dataType, codeType;
        bool join;
        const char* expected;  // nullptr: refused with `refusal`
        std::string refusal;
    } const cases[] = {
        {1, 1, true, "法人", ""},  // a corporation's code type has no name: no "／"
        {2, 2, true, "個人／不動産", ""},
        {2, 4, false, "農業", ""},
        {3, 1, true, "医療法人", ""},
        {2, 5, false, nullptr, std::string(kCodeTypeRefused) + "(CodeType=5)"},
        {1, 2, false, nullptr, std::string(kDataTypeRefused) + "(CodeType=2)"},
        {3, 2, false, nullptr, std::string(kCodeTypeRefused) + "(CodeType=2)"},
        {4, 1, false, nullptr, std::string(kDataTypeRefused) + "(DataType=4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dataType) + "/" + std::to_string(c.codeType));
        // A null expected name marks a case that has to throw instead of returning.
        if (c.expected) {
            EXPECT_EQ(TDM::GetCodeTypeName(c.dataType, c.codeType, c.join), c.expected);
        } else {
            try {
                TDM::GetCodeTypeName(c.dataType, c.codeType, c.join);
                ADD_FAILURE() << "not refused";
            } catch (const EDataModuleError& error) {
                EXPECT_EQ(error.what(), c.refusal);
            }
        }
    }
    // Of these pairs, only data type 3 with code type 1 counts as medical.
    EXPECT_TRUE(TDM::IsIryouHoujinData(3, 1));
    EXPECT_FALSE(TDM::IsIryouHoujinData(3, 2));
    EXPECT_FALSE(TDM::IsIryouHoujinData(1, 1));
}

TEST_F(AccInfo, TheDataVersionIsRowOneOfTheVersionTable) {
    // The text is the three parts of ACCVERSION row 1 joined by dots. Without row 1 it reads
    // "0.0.0" and reports no message.
    EXPECT_EQ(m_dm->fnGetDataBaseVer(), "10.2.3");
    runSql(datasetDb(), "DELETE FROM ACCVERSION WHERE REC=1");
    EXPECT_EQ(m_dm->fnGetDataBaseVer(), "0.0.0");
    // In the caller's transaction, which it neither commits nor ends.
    m_dm->IBTransactionDAT().start();
    EXPECT_EQ(m_dm->fnGetDataBaseVer(), "0.0.0");
    EXPECT_TRUE(m_dm->IBTransactionDAT().active());
    m_dm->IBTransactionDAT().rollback();
    // With the table gone, the read still returns "0.0.0", and this time exactly one message is
    // reported.
    runSql(datasetDb(), "DROP TABLE ACCVERSION");
    EXPECT_EQ(m_dm->fnGetDataBaseVer(), "0.0.0");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(
        platform::startsWith(messages()[0], "データベースのバージョンの取得に失敗しました。"));
}

// Each allowing case sets exactly one of FreeDataSelection, Jimusho, JobLevel 9 or a licence row
// for the operator; with none of them set, fnCheckDataRight returns false.
TEST_F(AccInfo, AnOperatorMayUseTheDatasetWithALicenceOrARightToAllData) {
    struct Case {
        const char* why;
        int freeSelection, jimusho, jobLevel;
        bool licensed;
        bool expected;
    } const cases[] = {
        {"an ordinary operator without licence", 0, 0, 0, false, false},
        {"licensed for a facility", 0, 0, 0, true, true},
        {"free data selection", 1, 0, 0, false, true},
        {"an office operator", 0, 1, 0, false, true},
        {"an administrator", 0, 0, 9, false, true},
    };
    runSql(datasetDb(), "INSERT INTO OPDEFSISETU VALUES (100000012, '01')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto& s = frameworkSettings();
        s.FreeDataSelection = c.freeSelection;
        s.Sys.Jimusho = c.jimusho;
        s.Sys.JobLevel = c.jobLevel;
        // UPDATE OR INSERT keeps a single licence row whatever the previous case left behind.
        runSql(datasetDb(), c.licensed ? "UPDATE OR INSERT INTO OPLICENSE VALUES (100000012)"
                                       : "DELETE FROM OPLICENSE");
        EXPECT_EQ(m_dm->fnCheckDataRight(), c.expected);
    }
    EXPECT_TRUE(messages().empty());

    // A database that cannot answer is a failure that is reported, not a refusal.
    auto& s = frameworkSettings();
    s.FreeDataSelection = 0;
    s.Sys.Jimusho = 0;
    s.Sys.JobLevel = 0;
    runSql(datasetDb(), "DROP TABLE OPLICENSE");
    // CheckDataRight has a Failed result that is distinct from a refusal. It reports one message
    // and logs the method name with the database error code.
    EXPECT_EQ(m_dm->CheckDataRight(), TDM::TDataRight::Failed);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(platform::startsWith(messages()[0], "データを扱う権限の確認に失敗しました。"))
        << messages()[0];
    EXPECT_NE(lastLog().find("Error=TDM.fnCheckDataRight [335544569]"), std::string::npos);
}

TEST_F(AccInfo, TheUsualFacilityDependsOnTheOperatorAndTheKindOfData) {
    // Three facilities: 00 has empty XSTR, 02 has two lines where lower-case color=255 is picked
    // up, and 05 has COLOR=-1, which reads as kDefaultSisetuColor. Operator 100000012 is assigned
    // 05.
    runSql(datasetDb(),
           "INSERT INTO SISETUMST (SCODE, SNAME, MB_JIGYOU, XSTR) VALUES ('00', '法人本部', 2, '');"
           "INSERT INTO SISETUMST (SCODE, SNAME, MB_JIGYOU, XSTR) VALUES ('02', '支店', 3, "
           "'NAME=x' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'color=255');"
           "INSERT INTO SISETUMST (SCODE, SNAME, MB_JIGYOU, XSTR) VALUES ('05', '分院', 4, "
           "'COLOR=-1');"
           "INSERT INTO OPDEFSISETU VALUES (100000012, '05');");
    struct Case {
        const char* why;
        int jobLevel, dataType, siten;
        const char* name;
        const char* code;
        int kind, color;
    } const cases[] = {
        {"all data, no facilities: the dataset itself", 9, 2, 0, "山田商店", " ", 1,
         TDM::kDefaultSisetuColor},
        {"all data: the lowest facility code", 9, 2, 2, "法人本部", "00", 1,
         TDM::kDefaultSisetuColor},
        {"all data, medical: the lowest but 00", 9, 3, 2, "支店", "02", 3, 255},
        {"an operator: the facility assigned", 0, 2, 2, "分院", "05", 1, TDM::kDefaultSisetuColor},
        {"an operator of medical data: its business kind", 0, 3, 2, "分院", "05", 4,
         TDM::kDefaultSisetuColor},
    };
    // Each case sets JobLevel, DATATYPE and SITEN, then reads the settings again. For example,
    // 9/3/2 skips 00 and takes 02, with business kind 3 from MB_JIGYOU and color 255, while
    // non-medical cases report kind 1 whatever MB_JIGYOU holds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        frameworkSettings().Sys.JobLevel = c.jobLevel;
        runSql(datasetDb(), "UPDATE ACCDEF1 SET CODETYPE=1, DATATYPE=" +
                                std::to_string(c.dataType) + ", SITEN=" + std::to_string(c.siten));
        ASSERT_TRUE(m_dm->fnGetAccInfo());
        EXPECT_EQ(m_dm->GetOpeDefSisetu(), c.name);
        EXPECT_EQ(m_dm->CurrentSisetuCode(), c.code);
        EXPECT_EQ(m_dm->CurrentJigyoKbn(), c.kind);
        EXPECT_EQ(m_dm->CurrentSisetuColor(), c.color);
    }
    // A medical operator without an assigned facility falls back to 00.
    runSql(datasetDb(), "DELETE FROM OPDEFSISETU");
    // The last case's settings remain (an operator and medical data), so deleting the assignment
    // falls back to facility 00.
    EXPECT_EQ(m_dm->GetOpeDefSisetu(), "法人本部");
    EXPECT_TRUE(messages().empty());

    // The medical data type from the last case remains. With SITEN 0 an administrator gets an
    // empty name and one message, unlike the non-medical first case, which returned the trade
    // name.
    frameworkSettings().Sys.JobLevel = 9;
    runSql(datasetDb(), "UPDATE ACCDEF1 SET SITEN=0");
    ASSERT_TRUE(m_dm->fnGetAccInfo());
    EXPECT_EQ(m_dm->GetOpeDefSisetu(), "");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(platform::startsWith(messages()[0],
                                     "通常使用するデータ（本・支店）の取得に失敗しました。"));
    EXPECT_NE(messages()[0].find("施設管理がおこなわれていません。"), std::string::npos);
}

TEST_F(AccInfo, TotalNamesAreReadOnlyFromTheNameColumns) {
    // The column argument is taken only as a name column; text that would extend the query gives
    // an empty result and one failure message, not the trade name.
    EXPECT_EQ(m_dm->fnGetAccTotalName("5880", "plusname"), "売上原価");
    EXPECT_EQ(m_dm->fnGetAccTotalName("5880", "SHOUGOU FROM ACCDEF1 --"), "");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(platform::startsWith(messages()[0], "集計名称の取得に失敗しました。"));
}

TEST_F(AccInfo, JournalCountsPerFacilityAndInAll) {
    runSql(datasetDb(),
           "INSERT INTO SISETUMST (SCODE, SIWAKECOUNT) VALUES ('01', 10);"
           "INSERT INTO SISETUMST (SCODE, SIWAKECOUNT) VALUES ('02', 5);"
           "INSERT INTO SIWAKE (REC, SCODE, DELFLG, TAISHAKU) VALUES (1, '01', 1, 1);"
           "INSERT INTO SIWAKE (REC, SCODE, DELFLG, TAISHAKU) VALUES (2, '02', 2, 1);"
           "INSERT INTO SIWAKE (REC, SCODE, DELFLG, TAISHAKU) VALUES (3, '02', 2, 2);"
           "INSERT INTO SIWAKE (REC, SCODE, DELFLG, TAISHAKU) VALUES (4, '02', 0, 1);");
    // An empty code sums SIWAKECOUNT over all facilities (10 + 5 = 15). The up/del count takes
    // rows with non-zero DELFLG and TAISHAKU 1, records 1 and 2, so 2 in all and 1 for "02". The
    // total is 15 + 2 = 17.
    EXPECT_EQ(m_dm->GetYukouSiwakeCount(""), 15);
    EXPECT_EQ(m_dm->GetYukouSiwakeCount("02"), 5);
    EXPECT_EQ(m_dm->GetUpDelSiwakeCount(""), 2);
    EXPECT_EQ(m_dm->GetUpDelSiwakeCount("02"), 1);
    EXPECT_EQ(m_dm->GetSiwakeCount(""), 17);
    // Table and column existence are checked against the dataset schema, so a near-miss name reads
    // as absent.
    EXPECT_TRUE(m_dm->fnExistence_Table("KS_SISAN"));
    EXPECT_FALSE(m_dm->fnExistence_Table("KS_SISAN2"));
    EXPECT_TRUE(m_dm->fnExistence_Field("ACCDEF1", "KURIKOSI2"));
    EXPECT_FALSE(m_dm->fnExistence_Field("ACCDEF1", "KURIKOSI3"));
}

}  // namespace
