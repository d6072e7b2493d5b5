/*
 * Tests for the income-tax depreciation export. CountItems counts the SISAN rows a statement
 * yields, and WriteItems writes them. TSyotokuzeiGenkaDataExport picks a statement reader kind
 * from CodeType, asks its reader factory for one, and calls Run once. It then writes SYSTEM, BASIC
 * and DATA into a TXmlSaveDoc and keeps lists of assets to report in FindingsText. GivenStatement
 * feeds fixed asset and small-asset lists to the export through the factory and logs each Run
 * option. The helper sisan builds the expected text of one row, so the whole file can be compared
 * as a string.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "export/EDataExportError.h"
#include "export/TSyotokuZeiDataMake.h"
#include "export/TSyotokuzeiGenkaDataExport.h"
#include "tests/export/ExportEnvironment.h"

using namespace std::chrono_literals;
using rendo::Money;
using rendo::TGenkaSyokyakuRec;
using rendo::TGenkaSyokyakuRecArray;
using rendo::TKessansyoKind;
using rendo::TSyotokuZeiDataMake;
using rendo::TSyotokuzeiGenkaDataExport;
using rendo::TXmlSaveDoc;

namespace {

// Whole-yen Money, since every figure in these tests is a whole yen.
Money yen(std::int64_t amount) {
    return Money::fromYen(amount);
}

// The least an asset needs here: a name, a method code and an acquisition date, which WriteItems
// requires.
TGenkaSyokyakuRec method(int code) {
    TGenkaSyokyakuRec asset;
    asset.MEISYOU = "資産";
    asset.GSHOUHOU = code;
    asset.AcqDate = 2020y / 1 / 1;
    return asset;
}

// A settlement statement whose depreciation rows are given: the reader as the
// export sees it through its seam.
class GivenStatement : public rendo::TKessansyoSource {
public:
    // runs is held by reference, so the caller's vector must outlive the reader. Each Run call
    // appends its option, letting a test see how often and with what option the statement was
    // loaded.
    GivenStatement(TGenkaSyokyakuRecArray assets, TGenkaSyokyakuRecArray small,
                   std::vector<int>& runs)
        : m_assets(std::move(assets)), m_small(std::move(small)), m_runs(runs) {}
    void Run(int option) override { m_runs.push_back(option); }
    const TGenkaSyokyakuRecArray& AssetList() const override { return m_assets; }
    const TGenkaSyokyakuRecArray& SmallAssetList() const override { return m_small; }

private:
    TGenkaSyokyakuRecArray m_assets;
    TGenkaSyokyakuRecArray m_small;
    std::vector<int>& m_runs;
};

// The element names of a SISAN, in the order the tax-return program reads them.
const char* const kSisanElements[] = {
    "SISANMEI",
    "SUURYO",
    "SUURYOTANI",
    "SYUTOKUNENGETU_GENGO",
    "SYUTOKUNENGETU_NEN",
    "SYUTOKUNENGETU_TUKI",
    "SYUTOKUKINGAKU",
    "SYOUKYAKUHOSYOUGAKU",
    "KISYUTYOUBOKAKAKU",
    "SYOUKYAKUKISOKINGAKU",
    "SYOUKYAKUHOUHOU",
    "SYOUKYAKUMEI",
    "KEIKASOTI",
    "TAIYOUNENSU",
    "SYOUKYAKURITU",
    "KAITEISYOUKYAKURITU",
    "KAITEISYUTOKUKAGAKU",
    "SYOUKYAKUKIKAN",
    "CHOUSEIMAESYOUKYAKUGAKU",
    "FUTUUSYOUKYAKUHI",
    "WARIMASISYOUKYAKUHI",
    "JIGYOUSENYUWARIAI",
    "HITUYOUKEIHISANNYUUGAKU",
    "MISYOUKYAKUZANDAKA",
    "TEKIYOU_JYOUDAN",
    "TEKIYOU_GEDAN",
};

// Builds one expected SISAN element. The Count attribute comes first, then each value under its
// element name in kSisanElements order, with an empty value written as a self-closing tag. A wrong
// number of values records a failure and writes only as many elements as both lists share.
std::string sisan(int count, const std::vector<std::string>& values) {
    EXPECT_EQ(values.size(), std::size(kSisanElements));
    std::string text = "<SISAN Count=\"" + std::to_string(count) + "\">";
    for (size_t i = 0; i < values.size() && i < std::size(kSisanElements); ++i) {
        const std::string name = kSisanElements[i];
        text += values[i].empty() ? "<" + name + "/>"
                                  : "<" + name + ">" + values[i] + "</" + name + ">";
    }
    return text + "</SISAN>";
}

}  // namespace

// Expected count is one per asset whose method is not 5, plus one summary when the small-asset
// list is not empty. Method-5 rows in the asset list add nothing; for example, {1, 2, 5} with two
// small assets gives 2 + 1 = 3.
TEST(SyotokuZeiDataMake, CountsOneItemPerAssetAndOneSummary) {
    struct Case {
        const char* what;
        std::vector<int> methods;
        size_t smallAssets;
        int expected;
    } cases[] = {
        {"no assets", {}, 0, 0},
        {"only small assets of the year", {}, 3, 1},
        {"ordinary assets", {1, 2, 6}, 0, 3},
        {"the reader's own summary row counts for nothing", {1, 5}, 0, 1},
        {"ordinary, reader summary and small assets", {1, 2, 5}, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGenkaSyokyakuRecArray assets;
        for (int m : c.methods) {
            assets.push_back(method(m));
        }
        // Small assets are copies of one method-5 asset; only how many there are matters to
        // CountItems.
        const TGenkaSyokyakuRecArray small(c.smallAssets, method(5));
        EXPECT_EQ(TSyotokuZeiDataMake::CountItems(assets, small), c.expected);
    }
}

// The second asset lacks a date, so WriteItems throws. The saved file must still show an empty
// REPORT, with no DATA element left behind even for the valid first asset.
TEST(SyotokuZeiDataMake, AssetWithoutAcquisitionDateLeavesNoDataElement) {
    rendo::test::ExportEnvironment env;
    TGenkaSyokyakuRecArray assets{method(1), method(2)};
    assets[1].MEISYOU = "倉庫";
    assets[1].AcqDate = rendo::kNoDate;
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    doc.SetRootNode("REPORT", "");
    TSyotokuZeiDataMake maker;
    try {
        maker.WriteItems(doc, assets, {});
        ADD_FAILURE() << "no error raised";
    } catch (const rendo::EDataExportError& e) {
        EXPECT_EQ(e.Detail, "資産名:倉庫");
        EXPECT_EQ(e.Code, 4);
    }
    doc.SaveToFile(env.dir().file("out.xml"));
    EXPECT_EQ(env.readText("out.xml"), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<REPORT/>");
}

TEST(SyotokuzeiGenkaDataExport, WritesTheWholeIntermediateFile) {
    rendo::test::ExportEnvironment env;

    // 300,000 × 0.25 × 9/12 = 56,250 depreciation. 80 % of it, 45,000, goes into expenses, and
    // 300,000 − 56,250 = 243,750 remains.
    TGenkaSyokyakuRec machine;  // straight line, 80 % business use
    machine.MEISYOU = "髙橋&Co";
    machine.SURYO = 1;
    machine.AcqDate = 2015y / 4 / 3;
    machine.SYUTOKIN = machine.OpeningValue = machine.KISOKIN = yen(300000);
    machine.GSHOUHOU = 1;
    machine.TAIYOUYY = 4;
    machine.Rate = 0.25;
    machine.Months = 9;
    machine.FUTUSYOUKIN = yen(56250);
    machine.JIGYOUWARIAI = 80;
    machine.BusinessAmount = yen(45000);
    machine.MATUMISYOUKIN = yen(243750);

    // A method-5 row flagged SummaryRow in the asset list writes no SISAN, so the rows are
    // numbered 1, 2, 3 without it.
    TGenkaSyokyakuRec readerTotal = method(5);  // the reader's condensed small-asset row
    readerTotal.SummaryRow = 1;

    // 180,000 / 3 = 60,000 a year. From the opening 120,000 that leaves 60,000 at year end, and
    // the rate is written as "1/3".
    TGenkaSyokyakuRec computer;  // lump sum over 36 months
    computer.MEISYOU = "パソコン";
    computer.AcqDate = 2023y / 7 / 10;
    computer.SYUTOKIN = computer.KISOKIN = yen(180000);
    computer.OpeningValue = yen(120000);
    computer.GSHOUHOU = 4;
    computer.Months = 12;
    computer.FUTUSYOUKIN = computer.BusinessAmount = computer.MATUMISYOUKIN = yen(60000);
    computer.JIGYOUWARIAI = 100;
    computer.TEKIYO = "一括";

    // desk and phone make the summary row: cost 50,000 + 80,000 = 130,000, and into expenses
    // 50,000 + 40,000 = 90,000.
    TGenkaSyokyakuRec desk = method(5);
    desk.SYUTOKIN = yen(50000);
    desk.JIGYOUWARIAI = 100;
    TGenkaSyokyakuRec phone = method(5);
    phone.SYUTOKIN = yen(80000);
    phone.JIGYOUWARIAI = 50;

    std::vector<int> runs;
    TSyotokuzeiGenkaDataExport exporter("", 0);
    // The factory receives the reader kind chosen from CodeType. It returns a new GivenStatement
    // that holds copies of the rows and shares runs.
    exporter.SetReaderFactory([&](TKessansyoKind) {
        return std::make_unique<GivenStatement>(
            TGenkaSyokyakuRecArray{machine, readerTotal, computer},
            TGenkaSyokyakuRecArray{desk, phone}, runs);
    });
    exporter.CodeType = 1;
    // HasuuMode 1 appears in BASIC as HASUU_SYOUKYAKU 3, while the rows use it to round the
    // summary amount.
    exporter.HasuuMode = 1;
    exporter.PeriodFrom = 2024y / 1 / 1;
    exporter.PeriodTo = 2024y / 12 / 31;

    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    // SYSTEM and BASIC are written before ExportData adds DATA, and the file keeps that order
    // under REPORT.
    exporter.SetSystemNode(doc);
    exporter.SetBasicNode(doc);
    exporter.ExportData(doc);
    doc.SaveToFile(env.dir().file("st14.xml"));

    EXPECT_EQ(runs, std::vector<int>{0}) << "the statement is loaded once with option 0";
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<REPORT>"
        "<SYSTEM><GYOUMUPREFIX>ST14</GYOUMUPREFIX><VERSION>1</VERSION><FUNCTIONID>2</FUNCTIONID>"
        "<CONNECTEDPROGRAMVER>10.0.0</CONNECTEDPROGRAMVER><PROGRAMNAME/><PROGRAMVER/></SYSTEM>"
        "<BASIC><KOMONSAKINAME/><JIGYOUNENDOFROM>20240101</JIGYOUNENDOFROM>"
        "<JIGYOUNENDOTO>20241231</JIGYOUNENDOTO><HASUU_SYOUKYAKU>3</HASUU_SYOUKYAKU></BASIC>"
        "<DATA>" +
        sisan(1, {"髙橋&amp;amp;Co",
                  "  1.00",
                  "",
                  "平成",
                  "27",
                  "4",
                  "300000",
                  "",
                  "300000",
                  "300000",
                  "2",
                  "",
                  "",
                  "4",
                  "9.999",
                  "",
                  "",
                  "9",
                  "",
                  "56250",
                  "0",
                  "80.0",
                  "45000",
                  "243750",
                  "",
                  ""}) +
        sisan(2, {"パソコン", "",      "",  "令和",  "5",     "7",     "180000", "", "120000",
                  "180000",   "3",     "",  "",      "",      "1/3",   "",       "", "12",
                  "",         "60000", "0", "100.0", "60000", "60000", "一括",   ""}) +
        // Cost 50,000 + 80,000; into expenses 50,000 x 100 % + 80,000 x 50 %;
        // dated by the first day of the year.
        sisan(3, {"少額減価償却資産",
                  "",
                  "",
                  "令和",
                  "6",
                  "",
                  "130000",
                  "",
                  "",
                  "",
                  "6",
                  "少額",
                  "",
                  "",
                  "",
                  "",
                  "",
                  "",
                  "",
                  "",
                  "",
                  "",
                  "90000",
                  "",
                  "措法28の2",
                  "（明細は別途保管）"}) +
        "</DATA></REPORT>";
    EXPECT_EQ(env.readText("st14.xml"), expected);
}

// What the ledger holds beyond the file: the assets whose stored figures do
// not follow from the computation, and those retired or sold in the year
// whose months run past the disposal, each list with its own lines; a window
// lists a few names of each and counts the rest.
TEST(SyotokuzeiGenkaDataExport, FindingsNameTheAssetsOfEachListAndCountTheRest) {
    // Three assets whose computed depreciation of 100,000 disagrees with the stored total of 0, so
    // each lands in OutOfDateAssets in the order given.
    TGenkaSyokyakuRecArray assets;
    for (int i = 1; i <= 3; ++i) {
        TGenkaSyokyakuRec asset = method(1);
        asset.MEISYOU = "未更新" + std::to_string(i);
        asset.FUTUSYOUKIN = yen(100000);  // the stored total is 0
        assets.push_back(asset);
    }
    TGenkaSyokyakuRec retired = method(1);
    retired.MEISYOU = "六月除却";
    // Disposed (JYOBAI 1) and flagged with months past the disposal, so this asset lands only in
    // the second list.
    retired.JYOBAI = 1;
    retired.MonthsPastDisposal = true;
    assets.push_back(retired);
    // An asset with no mismatch and no disposal, which appears in neither list.
    TGenkaSyokyakuRec sound = method(1);
    sound.MEISYOU = "正常";
    assets.push_back(sound);

    std::vector<int> runs;
    TSyotokuzeiGenkaDataExport exporter("", 0);
    exporter.SetReaderFactory([&](TKessansyoKind) {
        return std::make_unique<GivenStatement>(assets, TGenkaSyokyakuRecArray{}, runs);
    });
    exporter.CodeType = 1;
    rendo::test::ExportEnvironment env;
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    exporter.SetSystemNode(doc);
    exporter.SetBasicNode(doc);
    exporter.ExportData(doc);

    EXPECT_EQ(exporter.OutOfDateAssets,
              (std::vector<std::string>{"未更新1", "未更新2", "未更新3"}));
    EXPECT_EQ(exporter.MonthsPastDisposalAssets, std::vector<std::string>{"六月除却"});
    const std::string outOfDate =
        "次の資産は、計算した普通償却費と会計データに登録された償却費合計または期末帳簿価額が"
        "合いません。\n会計データの減価償却を最新の状態にしてから、もう一度作成してください。\n";
    const std::string pastDisposal =
        "次の資産は、除却または売却した月より後の月まで償却期間が登録されています。\n"
        "会計データの償却期間を確かめてください。\n";
    // With no limit, each list has its own message followed by one asset-name line per asset.
    EXPECT_EQ(exporter.FindingsText(), outOfDate +
                                           "資産名:未更新1\n資産名:未更新2\n資産名:未更新3\n" +
                                           pastDisposal + "資産名:六月除却\n");
    // A limit of 2 names two assets from the first list and adds a line giving the 1 left over.
    // The second list, holding only one name, is written whole.
    EXPECT_EQ(exporter.FindingsText(2), outOfDate +
                                            "資産名:未更新1\n資産名:未更新2\nほか 1 "
                                            "件の資産\n" +
                                            pastDisposal + "資産名:六月除却\n");
}

// Code types 1 and 3 both ask for the general reader, 2 and 4 for their own kinds, and 0 and 5 ask
// for no reader and write an empty DATA.
TEST(SyotokuzeiGenkaDataExport, CodeTypeChoosesTheStatementReader) {
    struct Case {
        const char* what;
        int codeType;
        std::optional<TKessansyoKind> reader;
    } cases[] = {
        {"general business", 1, TKessansyoKind::Ippan},
        {"real estate", 2, TKessansyoKind::Fudosan},
        {"clinic uses the general form", 3, TKessansyoKind::Ippan},
        {"agriculture", 4, TKessansyoKind::Nougyou},
        {"no code type: DATA written empty", 0, std::nullopt},
        {"unknown code type: DATA written empty", 5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rendo::test::ExportEnvironment env;
        std::vector<TKessansyoKind> asked;
        std::vector<int> runs;
        TSyotokuzeiGenkaDataExport exporter("", 0);
        exporter.SetReaderFactory([&](TKessansyoKind kind) {
            asked.push_back(kind);
            return std::make_unique<GivenStatement>(TGenkaSyokyakuRecArray{method(1)},
                                                    TGenkaSyokyakuRecArray{}, runs);
        });
        exporter.CodeType = c.codeType;
        TXmlSaveDoc doc("1.0", "Shift_JIS", "");
        // The root is set here because SetSystemNode is not called, so DATA goes straight under
        // REPORT.
        doc.SetRootNode("REPORT", "");
        exporter.ExportData(doc);
        doc.SaveToFile(env.dir().file("out.xml"));
        const std::string file = env.readText("out.xml");
        if (c.reader) {
            EXPECT_EQ(asked, std::vector<TKessansyoKind>{*c.reader});
            EXPECT_NE(file.find("<DATA><SISAN Count=\"1\">"), std::string::npos) << file;
        } else {
            EXPECT_TRUE(asked.empty());
            EXPECT_NE(file.find("<REPORT><DATA/></REPORT>"), std::string::npos) << file;
        }
    }
}

TEST(SyotokuzeiGenkaDataExport, RefusesToExportWithoutAReader) {
    rendo::test::ExportEnvironment env;
    TSyotokuzeiGenkaDataExport exporter("", 0);
    exporter.CodeType = 1;
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    doc.SetRootNode("REPORT", "");
    // No reader factory was set, so ExportData must throw std::logic_error instead of writing
    // DATA.
    EXPECT_THROW(exporter.ExportData(doc), std::logic_error);
}
