#include <gtest/gtest.h>

#include <cstdint>

#include "depreciation/DepreciationEngine.h"
#include "depreciation/EAssetError.h"
#include "depreciation/EDepreciationError.h"

namespace rendo {
namespace {

using namespace std::chrono_literals;

Money yen(std::int64_t amount) {
    return Money::fromYen(amount);
}
Money rate(double value) {
    return Money::fromExtended(value);
}

// A corporation's calendar fiscal year 2020, rounding by truncation; an asset
// depreciated in every month of the year.
struct Fixture {
    TACCINF accInf;
    KsSisanRow row;

    Fixture() {
        accInf.KISHU = 2020y / 1 / 1;
        accInf.KIMATU = 2020y / 12 / 31;
        accInf.SIME = 99;
        accInf.DATATYPE = 1;
        row.SYOUKIKANSTR = 1;
        row.SYOUKIKANEND = 12;
        row.JIGYOUWARIAI = yen(100);
    }

    void fiscalYear(Date first, Date last) {
        accInf.KISHU = first;
        accInf.KIMATU = last;
    }
    void asset(int method, int life, std::int64_t cost, Date acquired) {
        row.GSHOUHOU = method;
        row.TAIYOUYY = life;
        row.SYUTOKIN = yen(cost);
        row.SYUTODATE = acquired;
    }
    void heldBefore(std::int64_t openingValue) { row.KISYUMISYOUKIN = yen(openingValue); }

    TGenkaSyokyakuSisanRec calc() const {
        DepreciationEngine engine(accInf);
        engine.Initialise();
        engine.CalcRow(row);
        return engine.rec();
    }
};

struct Case {
    const char* source;
    void (*setUp)(Fixture&);
    std::int64_t ordinary;  // FUTUSYOUKIN in yen
    double rate;            // SYOURITU as a decimal
    int status;
    void (*more)(const TGenkaSyokyakuSisanRec&) = nullptr;
};

void runCases(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->source);
        Fixture f;
        c->setUp(f);
        const TGenkaSyokyakuSisanRec rec = f.calc();
        EXPECT_EQ(rec.FUTUSYOUKIN, yen(c->ordinary));
        EXPECT_EQ(rec.SYOURITU, rate(c->rate));
        EXPECT_EQ(rec.Status, c->status);
        if (c->more) {
            c->more(rec);
        }
    }
}

// The worked examples of the depreciation rules, n = 12 and mode 0 unless the
// row says otherwise.
TEST(DepreciationEngine, WorkedExamplesOfTheRules) {
    const Case cases[] = {
        {"straight-line, life 10, acquired in the year, 9 months: 75,000",
         [](Fixture& f) {
             f.asset(1, 10, 1'000'000, 2020y / 4 / 1);
             f.row.SYOUKIKANSTR = 4;
         },
         75'000, 0.100, 0},
        {"the same in a 6-month year: rate 0.050, 50,000",
         [](Fixture& f) {
             f.fiscalYear(2020y / 7 / 1, 2020y / 12 / 31);
             f.asset(1, 10, 1'000'000, 2020y / 7 / 1);
             f.row.SYOUKIKANEND = 6;
         },
         50'000, 0.050, 0},
        {"200 %: guaranteed 65,520 above 52,428.8 switches to 262,144 x 0.250 = 65,536",
         [](Fixture& f) {
             f.asset(2, 10, 1'000'000, 2013y / 1 / 1);
             f.heldBefore(262'144);
             f.row.MATUMISYOUKIN = yen(196'608);
         },
         65'536, 0.200, 5,
         [](const TGenkaSyokyakuSisanRec& rec) {
             EXPECT_EQ(rec.RateKind, 2);
             EXPECT_TRUE(rec.RevisedPhase);
             EXPECT_EQ(rec.KAITEISYUTOKUKAGAKU, yen(262'144));
             EXPECT_EQ(rec.GuaranteedAmount, 65'520.0);
             EXPECT_DOUBLE_EQ(rec.GuaranteeRatio, 0.06552);
             EXPECT_DOUBLE_EQ(rec.RevisedRate, 0.25);
         }},
        {"250 %: guaranteed 44,480 above 33,371 gives 133,484 x 0.334 = 44,583.656 -> 44,583",
         [](Fixture& f) {
             f.asset(2, 10, 1'000'000, 2010y / 6 / 1);
             f.heldBefore(133'484);
             f.row.MATUMISYOUKIN = yen(88'901);
         },
         44'583, 0.250, 5,
         [](const TGenkaSyokyakuSisanRec& rec) {
             EXPECT_EQ(rec.RateKind, 1);
             EXPECT_EQ(rec.GuaranteedAmount, 44'480.0);
         }},
        {"straight-line at the end of life: 10,001 left, 100,000 computed: 10,000",
         [](Fixture& f) {
             f.asset(1, 10, 1'000'000, 2010y / 6 / 1);
             f.heldBefore(10'001);
             f.row.MATUMISYOUKIN = yen(1);
         },
         10'000, 0.100, 1},
        {"straight-line with 1 yen left: 0, fully depreciated",
         [](Fixture& f) {
             f.asset(1, 10, 1'000'000, 2010y / 6 / 1);
             f.heldBefore(1);
             f.row.MATUMISYOUKIN = yen(1);
         },
         0, 0.100, 2},
        {"old declining balance stops at 5 % of cost: 60,000 - 12,360 below 50,000 gives 10,000",
         [](Fixture& f) {
             f.asset(2, 10, 1'000'000, 2000y / 6 / 1);
             f.heldBefore(60'000);
             f.row.MATUMISYOUKIN = yen(50'000);
         },
         10'000, 0.206, 1, [](const TGenkaSyokyakuSisanRec& rec) { EXPECT_EQ(rec.RateKind, 0); }},
        {"old rules at 5 %, year from 2008: (50,000 - 1) x 12 / 60 = 9,999.8 -> 9,999",
         [](Fixture& f) {
             f.fiscalYear(2008y / 1 / 1, 2008y / 12 / 31);
             f.asset(2, 10, 1'000'000, 2000y / 6 / 1);
             f.heldBefore(50'000);
         },
         9'999, 0.206, 6,
         [](const TGenkaSyokyakuSisanRec& rec) { EXPECT_TRUE(rec.ReDepreciation); }},
        {"the same for an individual rounding half up: 10,000",
         [](Fixture& f) {
             f.fiscalYear(2008y / 1 / 1, 2008y / 12 / 31);
             f.accInf.DATATYPE = 2;
             f.accInf.SDAI_HASUU1 = 1;
             f.asset(2, 10, 1'000'000, 2000y / 6 / 1);
             f.heldBefore(50'000);
         },
         10'000, 0.206, 6},
        {"old rules at 5 % in a year starting 2006: nothing more",
         [](Fixture& f) {
             f.fiscalYear(2006y / 1 / 1, 2006y / 12 / 31);
             f.asset(2, 10, 1'000'000, 2000y / 6 / 1);
             f.heldBefore(50'000);
             f.row.MATUMISYOUKIN = yen(50'000);
         },
         0, 0.206, 2},
        {"old declining balance, life 10 in a 6-month year: converted life 20, rate 0.109, "
         "p = 6/6",
         [](Fixture& f) {
             f.fiscalYear(2006y / 1 / 1, 2006y / 6 / 30);
             f.asset(2, 10, 1'000'000, 2000y / 6 / 1);
             f.heldBefore(500'000);
             f.row.SYOUKIKANEND = 6;
             f.row.MATUMISYOUKIN = yen(445'500);
         },
         54'500, 0.109, 1,
         [](const TGenkaSyokyakuSisanRec& rec) { EXPECT_FALSE(rec.LifeBeyondTable); }},
        {"old declining balance, life 60 in a 6-month year: 120 beyond the table, rate 0.038, "
         "p = 6/12",
         [](Fixture& f) {
             f.fiscalYear(2006y / 1 / 1, 2006y / 6 / 30);
             f.asset(2, 60, 1'000'000, 2000y / 6 / 1);
             f.heldBefore(500'000);
             f.row.SYOUKIKANEND = 6;
             f.row.MATUMISYOUKIN = yen(490'500);
         },
         9'500, 0.038, 1,
         [](const TGenkaSyokyakuSisanRec& rec) { EXPECT_TRUE(rec.LifeBeyondTable); }},
        {"lump-sum 200,000 of an individual, first year: 66,666",
         [](Fixture& f) {
             f.accInf.DATATYPE = 2;
             f.asset(4, 0, 200'000, 2020y / 3 / 1);
         },
         66'666, 0, 0},
        {"lump-sum, third year with 66,668 left takes the rest",
         [](Fixture& f) {
             f.accInf.DATATYPE = 2;
             f.asset(4, 0, 200'000, 2018y / 3 / 1);
             f.heldBefore(66'668);
         },
         66'668, 0, 1},
        {"lump-sum of an individual in a 6-month year still takes 12/36",
         [](Fixture& f) {
             f.fiscalYear(2020y / 7 / 1, 2020y / 12 / 31);
             f.accInf.DATATYPE = 2;
             f.asset(4, 0, 200'000, 2020y / 7 / 1);
         },
         66'666, 0, 0},
        {"lump-sum of a corporation in a 6-month year: 200,000 x 6/36",
         [](Fixture& f) {
             f.fiscalYear(2020y / 7 / 1, 2020y / 12 / 31);
             f.asset(4, 0, 200'000, 2020y / 7 / 1);
         },
         33'333, 0, 0},
        {"lease 650,000 less 50,000 guaranteed over 60 months: 120,000 a year",
         [](Fixture& f) {
             f.asset(6, 60, 650'000, 2020y / 1 / 1);
             f.row.ZANKAHOSYOUGAKU = yen(50'000);
         },
         120'000, 0, 0,
         [](const TGenkaSyokyakuSisanRec& rec) { EXPECT_EQ(rec.KISOKIN, yen(600'000)); }},
        {"lease, one month: 10,000",
         [](Fixture& f) {
             f.asset(6, 60, 650'000, 2020y / 12 / 1);
             f.row.ZANKAHOSYOUGAKU = yen(50'000);
             f.row.SYOUKIKANSTR = 12;
         },
         10'000, 0, 0},
        {"lease, 125,000 left: the last year takes it all",
         [](Fixture& f) {
             f.asset(6, 60, 650'000, 2016y / 1 / 1);
             f.row.ZANKAHOSYOUGAKU = yen(50'000);
             f.heldBefore(125'000);
         },
         125'000, 0, 1},
        {"equal yearly amounts, 9 months of 1,200,000 over 10 years: 90,000",
         [](Fixture& f) {
             f.asset(3, 10, 1'200'000, 2020y / 4 / 1);
             f.row.SYOUKIKANSTR = 4;
         },
         90'000, 0, 0},
        {"small asset acquired in the year: its cost",
         [](Fixture& f) { f.asset(5, 0, 250'000, 2020y / 5 / 1); }, 250'000, 0, 0},
        {"small asset acquired before the year: nothing, fully depreciated",
         [](Fixture& f) { f.asset(5, 0, 250'000, 2019y / 5 / 1); }, 0, 0, 2},
        {"declining balance, life 101: no rate, no depreciation, no guarantee",
         [](Fixture& f) { f.asset(2, 101, 1'000'000, 2020y / 5 / 1); }, 0, 0, 0,
         [](const TGenkaSyokyakuSisanRec& rec) {
             EXPECT_EQ(rec.GuaranteeRatio, 0.0);
             EXPECT_EQ(rec.GuaranteedAmount, 0.0);
         }},
        {"unknown method 7: nothing", [](Fixture& f) { f.asset(7, 10, 1'000'000, 2020y / 5 / 1); },
         0, 0, 0},
    };
    runCases(std::begin(cases), std::end(cases));
}

// How one ledger row becomes the record: dates, disposals and the values the
// user typed in (input flags).
TEST(DepreciationEngine, AssemblesTheRecordFromTheLedgerRow) {
    const Case cases[] = {
        {"acquired after the year's end: not yet acquired, nothing in the year",
         [](Fixture& f) {
             f.asset(1, 10, 1'000'000, 2021y / 2 / 1);
             f.row.SYOUKIKANSTR = 13;  // nor are its stored figures looked at
         },
         0, 0, 0,
         [](const TGenkaSyokyakuSisanRec& rec) {
             EXPECT_TRUE(rec.NotYetAcquired);
             EXPECT_FALSE(rec.InPeriod);
             EXPECT_EQ(isoText(rec.AcqDate), "2021-02-01");
             EXPECT_EQ(rec.OpeningValue, Money{});
         }},
        {"no acquisition date: before the year, old rules",
         [](Fixture& f) {
             f.asset(1, 10, 1'000'000, kNoDate);
             f.heldBefore(400'000);
             f.row.MATUMISYOUKIN = yen(310'000);
         },
         90'000, 0.100, 1,
         [](const TGenkaSyokyakuSisanRec& rec) {
             EXPECT_FALSE(rec.InPeriod);
             EXPECT_FALSE(isDateSet(rec.AcqDate));
             EXPECT_EQ(rec.RateKind, 0);
             EXPECT_EQ(rec.KISOKIN, yen(900'000));  // 90 % of the cost
         }},
        {"sold, decrease date before the year: moved to the year's end",
         [](Fixture& f) {
             f.asset(1, 10, 1'000'000, 2015y / 1 / 1);
             f.heldBefore(500'000);
             f.row.JYOBAI = 2;
             f.row.GENSYODATE = 2019y / 6 / 1;
         },
         100'000, 0.100, 4,
         [](const TGenkaSyokyakuSisanRec& rec) {
             EXPECT_EQ(rec.JYOBAI, 2);
             EXPECT_EQ(isoText(rec.DecreaseDate), "2020-12-31");
         }},
        {"retired within the year keeps its date",
         [](Fixture& f) {
             f.asset(1, 10, 1'000'000, 2015y / 1 / 1);
             f.heldBefore(500'000);
             f.row.JYOBAI = 1;
             f.row.GENSYODATE = 2020y / 6 / 1;
         },
         100'000, 0.100, 3,
         [](const TGenkaSyokyakuSisanRec& rec) {
             EXPECT_EQ(isoText(rec.DecreaseDate), "2020-06-01");
         }},
        {"no disposal: no decrease date even when one is stored",
         [](Fixture& f) {
             f.asset(1, 10, 1'000'000, 2020y / 1 / 1);
             f.row.GENSYODATE = 2020y / 6 / 1;
         },
         100'000, 0.100, 0,
         [](const TGenkaSyokyakuSisanRec& rec) { EXPECT_FALSE(isDateSet(rec.DecreaseDate)); }},
        {"rate, base and depreciation typed in: exactly the stored values, status computed",
         [](Fixture& f) {
             f.asset(1, 10, 1'000'000, 2015y / 1 / 1);
             f.heldBefore(500'000);
             f.row.MATUMISYOUKIN = yen(1);
             f.row.ISINPSYOURITU = 1;
             f.row.SYOURITU = rate(0.125);
             f.row.ISINPKISOKIN = 1;
             f.row.KISOKIN = yen(800'000);
             f.row.ISINPFUTUSYOUKIN = 1;
             f.row.FUTUSYOUKIN = yen(12'345);
             f.row.SYOUKIKANSTR = 2;
             f.row.SYOUKIKANEND = 7;
         },
         12'345, 0.125, 1,
         [](const TGenkaSyokyakuSisanRec& rec) {
             EXPECT_EQ(rec.KISOKIN, yen(800'000));
             EXPECT_EQ(rec.SYOUKIKANSTR, 2);
             EXPECT_EQ(rec.SYOUKIKANEND, 7);
             EXPECT_EQ(rec.TAIYOUYY, 10);  // the life stays on the schedule
         }},
        {"depreciation typed in on a 200 % asset of the year: guarantee still computed",
         [](Fixture& f) {
             f.asset(2, 10, 1'000'000, 2020y / 3 / 1);
             f.row.ISINPKISOKIN = 1;
             f.row.KISOKIN = yen(1'000'000);
             f.row.ISINPFUTUSYOUKIN = 1;
             f.row.FUTUSYOUKIN = yen(150'000);
         },
         150'000, 0.200, 0,
         [](const TGenkaSyokyakuSisanRec& rec) {
             EXPECT_EQ(rec.GuaranteedAmount, 65'520.0);
             EXPECT_EQ(rec.RateKind, 2);
         }},
        {"revised cost typed in is used for the year's amount",
         [](Fixture& f) {
             f.asset(2, 10, 1'000'000, 2013y / 1 / 1);
             f.heldBefore(200'000);
             f.row.MATUMISYOUKIN = yen(134'464);
             f.row.KAITEISYUTOKUKAGAKU = yen(1);
             f.row.ISINPKAITEISYUTOKUKAGAKU = 1;
             f.row.KAITEISYUTOKUKAGAKU_INPUT = yen(262'144);
         },
         65'536, 0.200, 5,
         [](const TGenkaSyokyakuSisanRec& rec) {
             EXPECT_EQ(rec.KAITEISYUTOKUKAGAKU, yen(262'144));
         }},
        {"250 % asset moved to 200 % guarantees on the adjusted cost",
         [](Fixture& f) {
             f.asset(2, 10, 1'000'000, 2010y / 6 / 1);
             f.heldBefore(500'000);
             f.row.MATUMISYOUKIN = yen(400'000);
             f.row.TEIRITU200 = 1;
             f.row.SYUTOKUKAGAKUCHOSEI = yen(600'000);
             f.row.TAIYONENSU200 = 7;
         },
         100'000, 0.200, 1,
         [](const TGenkaSyokyakuSisanRec& rec) {
             EXPECT_EQ(rec.RateKind, 2);
             EXPECT_EQ(rec.GuaranteedAmount, 39'312.0);  // 600,000 x 0.06552
             EXPECT_EQ(rec.TAIYONENSU200, 7);
             EXPECT_EQ(rec.SYUTOKUKAGAKUCHOSEI, yen(600'000));
         }},
        {"acquired after 2012 but kept on 250 % rates",
         [](Fixture& f) {
             f.asset(2, 10, 1'000'000, 2013y / 1 / 1);
             f.heldBefore(500'000);
             f.row.MATUMISYOUKIN = yen(375'000);
             f.row.TEIRITU250 = 1;
         },
         125'000, 0.250, 1, [](const TGenkaSyokyakuSisanRec& rec) { EXPECT_EQ(rec.RateKind, 1); }},
    };
    runCases(std::begin(cases), std::end(cases));
}

TEST(DepreciationEngine, BusinessShareRoundsByTheLiveRoundingMode) {
    struct Row {
        const char* source;
        std::int64_t total;  // SYOUKINKEI in yen
        Money share;         // percent
        int mode;
        std::int64_t expected;
    };
    const Money eighty = yen(80);
    const Money share333 = Money::fromTenThousandths(333'000);  // 33.3 %
    const Row rows[] = {
        {"80 % of 12,345 = 9,876 exactly, mode 0", 12'345, eighty, 0, 9'876},
        {"80 % of 12,345, mode 1", 12'345, eighty, 1, 9'876},
        {"80 % of 12,345, mode 2", 12'345, eighty, 2, 9'876},
        {"33.3 % of 1,001 = 333.333, mode 0", 1'001, share333, 0, 333},
        {"33.3 % of 1,001, mode 1", 1'001, share333, 1, 333},
        {"33.3 % of 1,001, mode 2", 1'001, share333, 2, 334},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        Fixture f;
        f.asset(1, 10, 1'000'000, 2020y / 1 / 1);
        f.row.SYOUKINKEI = yen(row.total);
        f.row.JIGYOUWARIAI = row.share;
        // The mode is read from the live settings when the share is computed,
        // not from the copy taken when the calculator was made.
        DepreciationEngine engine(f.accInf);
        f.accInf.SDAI_HASUU3 = row.mode;
        engine.Initialise();
        engine.CalcRow(f.row);
        EXPECT_EQ(engine.rec().BusinessAmount, yen(row.expected));
        EXPECT_EQ(engine.rec().JIGYOUWARIAI, row.share);
    }
}

TEST(DepreciationEngine, InitialRecordAndTableBeforeEveryAsset) {
    Fixture f;
    DepreciationEngine engine(f.accInf);
    f.asset(2, 10, 1'000'000, 2010y / 6 / 1);
    f.heldBefore(133'484);
    engine.Initialise();
    engine.CalcRow(f.row);
    EXPECT_EQ(engine.currentTable().variant(), RateTable::Variant::Declining250);

    // An asset without a ledger row keeps the initial record.
    engine.Initialise();
    EXPECT_EQ(engine.rec().RateKind, 2);
    EXPECT_EQ(engine.rec().Status, 0);
    EXPECT_EQ(engine.rec().JIGYOUWARIAI, yen(100));
    EXPECT_EQ(engine.rec().FUTUSYOUKIN, Money{});
    EXPECT_FALSE(engine.rec().RevisedPhase);
    EXPECT_EQ(engine.currentTable().variant(), RateTable::Variant::Declining200);
}

TEST(DepreciationEngine, RefusesAFiscalYearOfMoreThanTwelveMonths) {
    Fixture f;
    f.fiscalYear(2020y / 1 / 1, 2021y / 1 / 31);
    f.asset(5, 0, 100'000, 2020y / 5 / 1);
    EXPECT_THROW(f.calc(), EDepreciationError);
}

// Values outside their sound ranges stop the calculation before any figure,
// naming the asset; the edges of each range still compute.
TEST(DepreciationEngine, RefusesStoredValuesOutsideTheirRangesNamingTheAsset) {
    struct Case {
        const char* what;
        void (*setUp)(Fixture&);
        const char* message;  // empty: computed
    } const cases[] = {
        {"months 13 to 0", [](Fixture& f) { f.row.SYOUKIKANSTR = 13, f.row.SYOUKIKANEND = 0; },
         "資産の償却期間（13月～0月）が正しくないため、減価償却費を計算できません。"},
        {"months 0 to 13", [](Fixture& f) { f.row.SYOUKIKANSTR = 0, f.row.SYOUKIKANEND = 13; },
         "資産の償却期間（0月～13月）が正しくないため、減価償却費を計算できません。"},
        {"months near the integer limit",
         [](Fixture& f) { f.row.SYOUKIKANSTR = -2147483647 - 1, f.row.SYOUKIKANEND = 2147483647; },
         "資産の償却期間（-2147483648月～2147483647月）が正しくないため、減価償却費を計算できま"
         "せん。"},
        {"first month after the last",
         [](Fixture& f) { f.row.SYOUKIKANSTR = 7, f.row.SYOUKIKANEND = 6; },
         "資産の償却期間（7月～6月）が正しくないため、減価償却費を計算できません。"},
        {"one month, the last", [](Fixture& f) { f.row.SYOUKIKANSTR = 12; }, ""},
        {"business share 1000 %", [](Fixture& f) { f.row.JIGYOUWARIAI = yen(1000); },
         "資産の事業専用割合（1000%）が正しくないため、減価償却費を計算できません。"},
        {"business share -0.5 %", [](Fixture& f) { f.row.JIGYOUWARIAI = rate(-0.5); },
         "資産の事業専用割合（-0.5%）が正しくないため、減価償却費を計算できません。"},
        {"business share 0 and 100 are sound", [](Fixture& f) { f.row.JIGYOUWARIAI = Money{}; },
         ""},
        {"a negative cost", [](Fixture& f) { f.row.SYUTOKIN = yen(-1'500); },
         "資産の取得価額（-1500）が正しくないため、減価償却費を計算できません。"},
        {"a negative closing value", [](Fixture& f) { f.row.MATUMISYOUKIN = yen(-1); },
         "資産の期末帳簿価額（-1）が正しくないため、減価償却費を計算できません。"},
        {"a negative typed-in depreciation",
         [](Fixture& f) {
             f.row.ISINPFUTUSYOUKIN = 1;
             f.row.FUTUSYOUKIN = yen(-5);
         },
         "資産の普通償却費（-5）が正しくないため、減価償却費を計算できません。"},
        {"a negative stored depreciation that is recomputed anyway",
         [](Fixture& f) { f.row.FUTUSYOUKIN = yen(-5); }, ""},
        {"acquired in year 1", [](Fixture& f) { f.row.SYUTODATE = 1y / 4 / 1; },
         "資産の取得年月日（0001-04-01）が正しくないため、減価償却費を計算できません。"},
        {"acquired on the first day of 明治", [](Fixture& f) { f.row.SYUTODATE = 1868y / 1 / 1; },
         ""},
        {"sold in 1700",
         [](Fixture& f) {
             f.row.JYOBAI = 2;
             f.row.GENSYODATE = 1700y / 1 / 1;
         },
         "資産の除却・売却日（1700-01-01）が正しくないため、減価償却費を計算できません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.asset(1, 10, 1'000'000, 2015y / 1 / 1);
        f.heldBefore(500'000);
        f.row.MEISYOU = "検査用の備品";
        c.setUp(f);
        if (*c.message == '\0') {
            EXPECT_NO_THROW(f.calc());
            continue;
        }
        try {
            f.calc();
            ADD_FAILURE() << "computed";
        } catch (const EAssetError& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.AssetName, "検査用の備品");
        }
    }
}

TEST(DepreciationEngine, TransitionPeriodsAroundTheStartOfThe200PercentRules) {
    struct Row {
        const char* source;
        Date first, last;
        int keika250, keika200;
    };
    const Row rows[] = {
        {"year spans 2012-04-01", 2012y / 1 / 1, 2012y / 12 / 31, 1, 1},
        {"year starts on 2012-04-01", 2012y / 4 / 1, 2013y / 3 / 31, 0, 1},
        {"previous year spans it", 2013y / 1 / 1, 2013y / 12 / 31, 0, 1},
        {"year ends on 2012-04-01", 2011y / 4 / 2, 2012y / 4 / 1, 1, 1},
        {"year ends before it", 2011y / 1 / 1, 2011y / 12 / 31, -1, -1},
        {"long after", 2020y / 1 / 1, 2020y / 12 / 31, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        TACCINF a;
        a.SIME = 99;
        a.KISHU = row.first;
        a.KIMATU = row.last;
        deriveAccPeriods(a);
        const auto periods = DepreciationEngine::DeriveTransitionPeriods(a);
        EXPECT_EQ(periods.keika250, row.keika250);
        EXPECT_EQ(periods.keika200, row.keika200);
    }
}

}  // namespace
}  // namespace rendo
