/*
 * Tests that build one schedule row, TST14_G_ITEM2, from a depreciation record, and the text
 * helpers that format its figures. The helpers yen, fieldOf and expectFields let each case name
 * only the row elements it expects, reading them through the member-pointer table Fields().
 * officeMachine is the base asset that rule cases copy and edit, while guarantee,
 * decliningBalance200 and withinAYen layer on the declining-balance figures. The tests cover the
 * text forms, a full ordinary row, a table of method, flag, era and rounding-mode rules, the error
 * for a missing acquisition date, and the one summary row written for small assets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "export/EDataExportError.h"
#include "export/St14TextForms.h"
#include "export/TST14_G_ITEM2.h"
#include "tests/export/ExportEnvironment.h"

using namespace std::chrono_literals;
using rendo::Money;
using rendo::TGenkaSyokyakuRec;
using rendo::TST14_G_ITEM2;

namespace {

// Scales the amount by Money::kScale and rounds to the nearest unit with llround, halves away from
// zero. This lets a case write fractions of a yen such as 1.4999 or 50,000.6, which the rounding
// cases need.
Money yen(double amount) {
    return Money::fromTenThousandths(std::llround(amount * Money::kScale));
}

// Finds the element in Fields() and reads the row's string through that field's member pointer. An
// unknown name records a non-fatal failure and returns an empty string, so the checks that follow
// still run.
std::string fieldOf(const TST14_G_ITEM2& item, const std::string& element) {
    for (const TST14_G_ITEM2::Field& field : TST14_G_ITEM2::Fields()) {
        if (element == field.element) {
            return item.*field.member;
        }
    }
    ADD_FAILURE() << "no field " << element;
    return {};
}

using Fields = std::map<std::string, std::string>;

// Only the listed elements are compared. A case can name just the fields its change affects; the
// rest are covered by the test that lists every field.
void expectFields(const TST14_G_ITEM2& item, const Fields& expected) {
    for (const auto& [element, value] : expected) {
        EXPECT_EQ(fieldOf(item, element), value) << element;
    }
}

// A straight-line asset in its eleventh year; each row changes what it is about.
TGenkaSyokyakuRec officeMachine() {
    TGenkaSyokyakuRec asset;
    asset.MEISYOU = "複合機";
    asset.SURYO = 1;
    asset.AcqDate = 2015y / 4 / 3;
    asset.SYUTOKIN = yen(1000000);
    // Opening value and base amount are both 262,144. The depreciation of 100,000 leaves 262,144 −
    // 100,000 = 162,144 at year end, and decliningBalance200 reuses the same figure as the revised
    // acquisition value.
    asset.OpeningValue = yen(262144);
    asset.KISOKIN = yen(262144);
    // Method code 1 in the record comes out as method "2" in the row, and its rate as "9.999", as
    // OrdinaryAssetWritesEveryField expects.
    asset.GSHOUHOU = 1;
    asset.TAIYOUYY = 10;
    asset.Rate = 0.1;
    asset.Months = 12;
    asset.FUTUSYOUKIN = yen(100000);
    asset.JIGYOUWARIAI = 100;
    asset.BusinessAmount = yen(100000);
    asset.MATUMISYOUKIN = yen(162144);
    asset.TEKIYO = "事務所用";
    return asset;
}

// The guaranteed amount: `cost` x `ratio` unrounded, `shown` in whole yen as
// the dataset's mode rounds it.
TGenkaSyokyakuRec& guarantee(TGenkaSyokyakuRec& asset, double cost, double ratio, double shown) {
    asset.GuaranteeCost = yen(cost);
    asset.GuaranteeRatio = ratio;
    // The cost and ratio carry the unrounded product, while GuaranteedAmount carries the figure as
    // shown. The rounding cases rely on the label being decided from the unrounded product.
    asset.GuaranteedAmount = yen(shown);
    return asset;
}

// Declining balance under the 200 % rules: cost 1,000,000, life 10, opening
// value 262,144 (the worked example of the calculator), rate 0.200, revised
// rate 0.250, guaranteed amount 65,520.
TGenkaSyokyakuRec& decliningBalance200(TGenkaSyokyakuRec& asset) {
    asset.GSHOUHOU = 2;
    // Only the 200 % flag is set here; TEIRITU250 keeps its default, so the transitional-measure
    // field stays empty.
    asset.TEIRITU200 = 1;
    asset.Rate = 0.2;
    asset.RevisedRate = Money::fromTenThousandths(2500);
    asset.KAITEISYUTOKUKAGAKU = yen(262144);
    // 1,000,000 × 0.06552 is exactly 65,520, so the shown and unrounded guarantees agree in this
    // helper.
    return guarantee(asset, 1000000, 0.06552, 65520);
}

// C = 100,001 x 0.500 = 50,000.5; the guaranteed amount is 50,000.6 or
// 50,000.4 (the cost at a ratio of 0.05), a tenth of a yen on either side.
void withinAYen(TGenkaSyokyakuRec& asset, double guaranteed, double shown) {
    asset.GSHOUHOU = 2;
    asset.KISOKIN = yen(100001);
    asset.Rate = 0.5;
    // Passing guaranteed / 0.05 as the cost makes cost × 0.05 land back on the wanted unrounded
    // guarantee. For example, 50,000.6 / 0.05 = 1,000,012, and 1,000,012 × 0.05 = 50,000.6.
    guarantee(asset, guaranteed / 0.05, 0.05, shown);
}

}  // namespace

// Expected strings of the formatting helpers. Yen rounds half away from zero, and the "or empty"
// and positive-only forms give an empty string for zero. Quantities have two decimals
// right-aligned in six characters and widen past that; ratios have one decimal. Rates are cut to
// five bytes, and FixedWidth pads with blanks counted in code page 932 bytes without splitting a
// double-byte character.
TEST(St14TextForms, FormsOfTheScheduleFigures) {
    struct Case {
        const char* what;
        std::string actual;
        const char* expected;
    } cases[] = {
        {"yen", rendo::YenText(yen(1234567)), "1234567"},
        {"yen zero", rendo::YenText(Money()), "0"},
        {"yen half away from zero", rendo::YenText(yen(1.5)), "2"},
        {"yen below half", rendo::YenText(yen(1.4999)), "1"},
        {"negative yen half away from zero", rendo::YenText(yen(-1.5)), "-2"},
        {"yen-or-empty zero", rendo::YenOrEmptyText(Money()), ""},
        {"yen-or-empty rounding to zero", rendo::YenOrEmptyText(yen(0.4)), ""},
        {"yen-or-empty", rendo::YenOrEmptyText(yen(125000)), "125000"},
        {"integer-if-positive", rendo::PositiveIntegerText(5), "5"},
        {"integer-if-positive zero", rendo::PositiveIntegerText(0), ""},
        {"quantity 1 right-aligned", rendo::QuantityText(1), "  1.00"},
        {"quantity 2.5", rendo::QuantityText(2.5), "  2.50"},
        {"quantity wider than six", rendo::QuantityText(1234), "1234.00"},
        {"quantity halfway rounds away from zero", rendo::QuantityText(2.125), "  2.13"},
        {"quantity 0", rendo::QuantityText(0), ""},
        {"negative quantity", rendo::QuantityText(-1), ""},
        {"ratio 100", rendo::RatioText(100), "100.0"},
        {"ratio 50", rendo::RatioText(50), "50.0"},
        {"ratio 0", rendo::RatioText(0), ""},
        {"rate 0.25", rendo::Rate5Text(0.25), "0.250"},
        {"rate cut to five bytes", rendo::Rate5Text(33.3333), "33.33"},
        {"rate 100 cut to five bytes", rendo::Rate5Text(100), "100.0"},
        {"rate halfway rounds away from zero", rendo::Rate5Text(0.0625), "0.063"},
        {"fixed width pads with blanks", rendo::FixedWidth("ab", 5), "ab   "},
        {"fixed width never halves a kanji", rendo::FixedWidth("1234髙", 5), "1234 "},
        {"fixed width counts code page 932 bytes", rendo::FixedWidth("髙橋", 5), "髙橋 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(St14Item, OrdinaryAssetWritesEveryField) {
    rendo::test::ExportEnvironment env;
    // Rounding mode 0. Every element is listed, so a change to any field written for the base
    // asset shows here, including the acquisition date written as era, era year and month.
    const TST14_G_ITEM2 item = TST14_G_ITEM2::FromAsset(officeMachine(), 0);
    expectFields(item, {
                           {"SISANMEI", "複合機"},
                           {"SUURYO", "  1.00"},
                           {"SUURYOTANI", ""},
                           {"SYUTOKUNENGETU_GENGO", "平成"},
                           {"SYUTOKUNENGETU_NEN", "27"},
                           {"SYUTOKUNENGETU_TUKI", "4"},
                           {"SYUTOKUKINGAKU", "1000000"},
                           {"SYOUKYAKUHOSYOUGAKU", ""},
                           {"KISYUTYOUBOKAKAKU", "262144"},
                           {"SYOUKYAKUKISOKINGAKU", "262144"},
                           {"SYOUKYAKUHOUHOU", "2"},
                           {"SYOUKYAKUMEI", ""},
                           {"KEIKASOTI", ""},
                           {"TAIYOUNENSU", "10"},
                           {"SYOUKYAKURITU", "9.999"},
                           {"KAITEISYOUKYAKURITU", ""},
                           {"KAITEISYUTOKUKAGAKU", ""},
                           {"SYOUKYAKUKIKAN", "12"},
                           {"CHOUSEIMAESYOUKYAKUGAKU", ""},
                           {"FUTUUSYOUKYAKUHI", "100000"},
                           {"WARIMASISYOUKYAKUHI", "0"},
                           {"JIGYOUSENYUWARIAI", "100.0"},
                           {"HITUYOUKEIHISANNYUUGAKU", "100000"},
                           {"MISYOUKYAKUZANDAKA", "162144"},
                           {"TEKIYOU_JYOUDAN", "事務所用"},
                           {"TEKIYOU_GEDAN", ""},
                       });
}

// Each case edits a fresh copy of the base asset through its change function, builds the row with
// its own rounding mode, and checks only the fields it names.
TEST(St14Item, RulesByMethodFlagsAndRounding) {
    struct Case {
        const char* what;
        // A std::function lets the cases chain helpers that return the asset reference, such as
        // guarantee(decliningBalance200(a), …).
        std::function<void(TGenkaSyokyakuRec&)> change;
        int hasuuMode;
        Fields expected;
    } cases[] = {
        {"quantity 2.5, ratio 50",
         [](auto& a) {
             a.SURYO = 2.5;
             // The rows write 2.5 as "  2.50" and 50 as "50.0".
             a.JIGYOUWARIAI = 50;
         },
         0,
         {{"SUURYO", "  2.50"}, {"JIGYOUSENYUWARIAI", "50.0"}}},
        {"zero quantity, ratio, life and months leave the fields empty",
         [](auto& a) {
             a.SURYO = 0;
             a.JIGYOUWARIAI = 0;
             a.TAIYOUYY = 0;
             // The four zero values make their row fields empty rather than "0".
             a.Months = 0;
         },
         0,
         {{"SUURYO", ""}, {"JIGYOUSENYUWARIAI", ""}, {"TAIYOUNENSU", ""}, {"SYOUKYAKUKIKAN", ""}}},
        {"straight line with any rate",
         [](auto& a) { a.Rate = 0.167; },
         0,
         {{"SYOUKYAKUHOUHOU", "2"}, {"SYOUKYAKURITU", "9.999"}}},
        {"a guaranteed amount outside declining balance is not written",
         [](auto& a) { a.GuaranteedAmount = yen(100); },
         0,
         {{"SYOUKYAKUHOSYOUGAKU", ""}, {"CHOUSEIMAESYOUKYAKUGAKU", ""}}},
        {"declining balance, no flags, no guarantee",
         [](auto& a) { a.GSHOUHOU = 2; },
         0,
         {{"SYOUKYAKUHOUHOU", "1"},
          {"SYOUKYAKUMEI", ""},
          {"SYOUKYAKURITU", "9.999"},
          {"KAITEISYOUKYAKURITU", "9.999"},
          {"KEIKASOTI", ""},
          {"SYOUKYAKUHOSYOUGAKU", ""},
          {"KAITEISYUTOKUKAGAKU", ""},
          {"CHOUSEIMAESYOUKYAKUGAKU", ""},
          {"TEKIYOU_JYOUDAN", "事務所用"},
          {"TEKIYOU_GEDAN", ""}}},
        // C = 262,144 x 0.200 = 52,428.8, truncated: 52,428 < 65,520.
        {"200 % with guarantee above C: revised depreciation",
         [](auto& a) { decliningBalance200(a); },
         0,
         {{"SYOUKYAKUHOUHOU", "6"},
          {"SYOUKYAKUMEI", "定率"},
          {"SYOUKYAKURITU", "0.200"},
          {"KAITEISYOUKYAKURITU", "0.250"},
          {"KEIKASOTI", ""},
          {"SYOUKYAKUHOSYOUGAKU", "65520"},
          {"KAITEISYUTOKUKAGAKU", "262144"},
          {"CHOUSEIMAESYOUKYAKUGAKU", "52428"},
          {"TEKIYOU_JYOUDAN", "改定償却"},
          {"TEKIYOU_GEDAN", "事務所用"}}},
        // 800,195 x 0.06552 = 52,428.7764, not short of 52,428.8.
        {"200 % with guarantee not above C keeps its label",
         [](auto& a) { guarantee(decliningBalance200(a), 800195, 0.06552, 52428); },
         0,
         {{"SYOUKYAKUHOSYOUGAKU", "52428"},
          {"CHOUSEIMAESYOUKYAKUGAKU", "52428"},
          {"TEKIYOU_JYOUDAN", "200%定率法"},
          {"TEKIYOU_GEDAN", "事務所用"}}},
        {"both flags: the 200 % rule, no transitional measure",
         [](auto& a) {
             // decliningBalance200 returns the same asset, so TEIRITU250 is set on it as well.
             // Clearing GuaranteedAmount then leaves the guarantee and pre-adjustment fields empty
             // while the 200 % label stays.
             decliningBalance200(a).TEIRITU250 = 1;
             a.GuaranteedAmount = Money();
         },
         0,
         {{"SYOUKYAKUHOUHOU", "6"},
          {"KEIKASOTI", ""},
          {"SYOUKYAKUHOSYOUGAKU", ""},
          {"CHOUSEIMAESYOUKYAKUGAKU", ""},
          {"TEKIYOU_JYOUDAN", "200%定率法"}}},
        {"250 % only: transitional measure, method code kept",
         [](auto& a) {
             a.GSHOUHOU = 2;
             // With only TEIRITU250 set, the default rate and no guarantee, the transitional field
             // becomes "1" while the method code stays "1".
             a.TEIRITU250 = 1;
         },
         0,
         {{"SYOUKYAKUHOUHOU", "1"},
          {"SYOUKYAKUMEI", ""},
          {"SYOUKYAKURITU", "9.999"},
          {"KAITEISYOUKYAKURITU", "9.999"},
          {"KEIKASOTI", "1"},
          {"TEKIYOU_JYOUDAN", "250%定率法"},
          {"TEKIYOU_GEDAN", "事務所用"}}},
        // The calculator's 250 % example: 133,484 x 0.250 = 33,371 < 44,480.
        {"250 % with guarantee above C",
         [](auto& a) {
             a.GSHOUHOU = 2;
             a.TEIRITU250 = 1;
             a.Rate = 0.25;
             a.KISOKIN = yen(133484);
             guarantee(a, 1000000, 0.04448, 44480);
             // The revised acquisition value equals the base amount, as in the 200 % helper. Its
             // place after guarantee does not matter, since guarantee sets other fields.
             a.KAITEISYUTOKUKAGAKU = yen(133484);
         },
         0,
         {{"KEIKASOTI", "1"},
          {"CHOUSEIMAESYOUKYAKUGAKU", "33371"},
          {"TEKIYOU_JYOUDAN", "改定償却"},
          {"TEKIYOU_GEDAN", "事務所用"}}},
        // The label follows the unrounded amounts, as the calculation's switch
        // to the revised rate does; the schedule shows both rounded by the
        // dataset's mode (所得税法施行令120条の2②).
        {"mode 0: 50,000.6 above 50,000.5, both shown as 50,000: revised",
         [](auto& a) { withinAYen(a, 50000.6, 50000); },
         0,
         {{"SYOUKYAKUHOSYOUGAKU", "50000"},
          {"CHOUSEIMAESYOUKYAKUGAKU", "50000"},
          {"TEKIYOU_JYOUDAN", "改定償却"},
          {"TEKIYOU_GEDAN", "事務所用"}}},
        {"mode 0: 50,000.4 below 50,000.5",
         [](auto& a) { withinAYen(a, 50000.4, 50000); },
         0,
         {{"CHOUSEIMAESYOUKYAKUGAKU", "50000"}, {"TEKIYOU_JYOUDAN", "事務所用"}}},
        {"mode 1: 50,000.6 above 50,000.5, both shown as 50,001: revised",
         [](auto& a) { withinAYen(a, 50000.6, 50001); },
         1,
         {{"SYOUKYAKUHOSYOUGAKU", "50001"},
          {"CHOUSEIMAESYOUKYAKUGAKU", "50001"},
          {"TEKIYOU_JYOUDAN", "改定償却"}}},
        {"mode 1: 50,000.4 below 50,000.5",
         [](auto& a) { withinAYen(a, 50000.4, 50000); },
         1,
         {{"SYOUKYAKUHOSYOUGAKU", "50000"},
          {"CHOUSEIMAESYOUKYAKUGAKU", "50001"},
          {"TEKIYOU_JYOUDAN", "事務所用"},
          {"TEKIYOU_GEDAN", ""}}},
        {"mode 2: 50,000.6 above 50,000.5: revised",
         [](auto& a) { withinAYen(a, 50000.6, 50001); },
         2,
         {{"CHOUSEIMAESYOUKYAKUGAKU", "50001"}, {"TEKIYOU_JYOUDAN", "改定償却"}}},
        {"mode 2: 50,000.4 below 50,000.5, both shown as 50,001",
         [](auto& a) { withinAYen(a, 50000.4, 50001); },
         2,
         {{"SYOUKYAKUHOSYOUGAKU", "50001"},
          {"CHOUSEIMAESYOUKYAKUGAKU", "50001"},
          {"TEKIYOU_JYOUDAN", "事務所用"}}},
        {"equal yearly amounts at rate 100",
         [](auto& a) {
             a.GSHOUHOU = 3;
             // Method 3 writes method "4" with the rate as given. 100 becomes "100.0" through the
             // five-byte cut, and the revised rate field stays empty.
             a.Rate = 100;
         },
         0,
         {{"SYOUKYAKUHOUHOU", "4"}, {"SYOUKYAKURITU", "100.0"}, {"KAITEISYOUKYAKURITU", ""}}},
        {"equal yearly amounts below 100",
         [](auto& a) {
             a.GSHOUHOU = 3;
             // 33.3333 cut to five bytes gives "33.33".
             a.Rate = 33.3333;
         },
         0,
         {{"SYOUKYAKUHOUHOU", "4"}, {"SYOUKYAKURITU", "33.33"}}},
        {"lump sum over 36 months",
         [](auto& a) { a.GSHOUHOU = 4; },
         0,
         {{"SYOUKYAKUHOUHOU", "3"}, {"SYOUKYAKUMEI", ""}, {"SYOUKYAKURITU", "1/3"}}},
        {"lease term",
         [](auto& a) {
             a.GSHOUHOU = 6;
             // Method 6 keeps code "6", writes its own name, and shows the rate 0.25 as "0.250".
             a.Rate = 0.25;
         },
         0,
         {{"SYOUKYAKUHOUHOU", "6"}, {"SYOUKYAKUMEI", "リース"}, {"SYOUKYAKURITU", "0.250"}}},
        {"method 0",
         [](auto& a) { a.GSHOUHOU = 0; },
         0,
         {{"SYOUKYAKUHOUHOU", ""}, {"SYOUKYAKUMEI", ""}, {"SYOUKYAKURITU", ""}}},
        {"method 7",
         [](auto& a) { a.GSHOUHOU = 7; },
         0,
         {{"SYOUKYAKUHOUHOU", ""}, {"SYOUKYAKUMEI", ""}, {"SYOUKYAKURITU", ""}}},
        {"first day of an era is its year 1",
         [](auto& a) { a.AcqDate = 2019y / 5 / 1; },
         0,
         {{"SYUTOKUNENGETU_GENGO", "令和"},
          {"SYUTOKUNENGETU_NEN", "1"},
          {"SYUTOKUNENGETU_TUKI", "5"}}},
        {"last day of the old era",
         [](auto& a) { a.AcqDate = 2019y / 4 / 30; },
         0,
         {{"SYUTOKUNENGETU_GENGO", "平成"},
          {"SYUTOKUNENGETU_NEN", "31"},
          {"SYUTOKUNENGETU_TUKI", "4"}}},
        {"era changed within the year: the era of that day",
         [](auto& a) { a.AcqDate = 1989y / 1 / 7; },
         0,
         {{"SYUTOKUNENGETU_GENGO", "昭和"},
          {"SYUTOKUNENGETU_NEN", "64"},
          {"SYUTOKUNENGETU_TUKI", "1"}}},
    };
    // One environment serves every case. Each case rebuilds its asset from officeMachine, so no
    // change carries into the next case.
    rendo::test::ExportEnvironment env;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGenkaSyokyakuRec asset = officeMachine();
        c.change(asset);
        expectFields(TST14_G_ITEM2::FromAsset(asset, c.hasuuMode), c.expected);
    }
}

TEST(St14Item, AssetWithoutAcquisitionDateStopsTheExport) {
    TGenkaSyokyakuRec asset = officeMachine();
    // kNoDate marks the missing acquisition date. FromAsset must throw EDataExportError with the
    // message, an asset-name detail and code 4 rather than return a row.
    asset.AcqDate = rendo::kNoDate;
    try {
        TST14_G_ITEM2::FromAsset(asset, 0);
        // Reached only if FromAsset returns. Any other exception type escapes the try block and
        // fails the test.
        ADD_FAILURE() << "no error raised";
    } catch (const rendo::EDataExportError& e) {
        EXPECT_STREQ(e.what(), "取得年月が設定されていません。");
        EXPECT_EQ(e.Detail, "資産名:複合機");
        EXPECT_EQ(e.Code, 4);
    }
}

TEST(St14Item, SmallAssetSummary) {
    // A method-5 asset with only name, cost and business ratio and no acquisition date. The
    // summary row takes its era and era year from periodFrom instead.
    auto small = [](double cost, double ratio) {
        TGenkaSyokyakuRec asset;
        asset.MEISYOU = "電卓";
        asset.GSHOUHOU = 5;
        asset.SYUTOKIN = yen(cost);
        asset.JIGYOUWARIAI = ratio;
        return asset;
    };
    // cost is the sum of whole costs. amount is the sum of business shares, each rounded by
    // hasuuMode before adding; under mode 1, 25,000.5 rounds to 25,001, giving 125,001.
    struct Case {
        const char* what;
        rendo::TGenkaSyokyakuRecArray rows;
        int hasuuMode;
        rendo::Date periodFrom;
        const char* cost;    // SYUTOKUKINGAKU: the whole cost
        const char* amount;  // HITUYOUKEIHISANNYUUGAKU: the business share
        const char* eraYear;
    } cases[] = {
        // 100,000 + 25,000.5 truncated on its own row; the cost is the
        // whole 150,001, not the share.
        {"each row rounded before it is added",
         {small(100000, 100), small(50001, 50)},
         0,
         2024y / 1 / 1,
         "150001",
         "125000",
         "6"},
        {"rounded half",
         {small(100000, 100), small(50001, 50)},
         1,
         2024y / 1 / 1,
         "150001",
         "125001",
         "6"},
        {"nothing for the business: the cost stays, the amount is empty",
         {small(30000, 0)},
         0,
         2024y / 1 / 1,
         "30000",
         "",
         "6"},
        {"fiscal year starting on an era's first day",
         {small(30000, 100)},
         0,
         2019y / 5 / 1,
         "30000",
         "30000",
         "1"},
    };
    rendo::test::ExportEnvironment env;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TST14_G_ITEM2 item =
            TST14_G_ITEM2::SmallAssetSummary(c.rows, c.periodFrom, c.hasuuMode);
        // Every element starts out empty, so the test also proves the summary writes nothing
        // beyond the fields set below; for example, the month and quantity stay empty.
        Fields expected;
        for (const TST14_G_ITEM2::Field& field : TST14_G_ITEM2::Fields()) {
            expected[field.element] = "";
        }
        expected["SISANMEI"] = "少額減価償却資産";
        expected["SYUTOKUNENGETU_GENGO"] = "令和";
        // The era year follows periodFrom; it is 1 when the year starts on an era's first day.
        expected["SYUTOKUNENGETU_NEN"] = c.eraYear;
        expected["SYUTOKUKINGAKU"] = c.cost;
        expected["SYOUKYAKUHOUHOU"] = "6";
        expected["SYOUKYAKUMEI"] = "少額";
        expected["HITUYOUKEIHISANNYUUGAKU"] = c.amount;
        expected["TEKIYOU_JYOUDAN"] = "措法28の2";
        expected["TEKIYOU_GEDAN"] = "（明細は別途保管）";
        expectFields(item, expected);
    }
}
