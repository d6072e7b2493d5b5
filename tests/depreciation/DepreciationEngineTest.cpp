/*
 * Runs DepreciationEngine on one ledger row at a time and checks the record it builds: the year's
 * ordinary depreciation FUTUSYOUKIN, the rate SYOURITU, the status and, in some cases, the
 * guarantee, revised-phase, disposal and input-flag fields. A Fixture holds a TACCINF for the
 * fiscal year and a KsSisanRow for the asset, and each case's setUp edits them. calc then builds
 * an engine, calls Initialise and CalcRow, and returns the record. The tables cover every method
 * number, short years, lease residuals, the guarantee switch, the 5 % limit, typed-in values and
 * range checks that throw EAssetError or EDepreciationError.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "depreciation/DepreciationEngine.h"
#include "depreciation/EAssetError.h"
#include "depreciation/EDepreciationError.h"

namespace rendo {
namespace {

using namespace std::chrono_literals;

// Every expected amount in the tables is written in whole yen and passed through this helper, so
// comparisons happen between Money values.
Money yen(std::int64_t amount) {
    return Money::fromYen(amount);
}
// Expected rates go through Money::fromExtended, so 0.100 is compared as the Money value stored in
// SYOURITU, not as a double.
Money rate(double value) {
    return Money::fromExtended(value);
}

// A corporation's calendar fiscal year 2020, rounding by truncation; an asset
// depreciated in every month of the year.
struct Fixture {
    TACCINF accInf;
    KsSisanRow row;

    // Every case starts from months 1 to 12 of a 2020 calendar year, with SIME 99, DATATYPE 1 and
    // a business share of 100. A case changes only what it needs, so its expected figures rest on
    // these defaults.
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
    // Sets GSHOUHOU, TAIYOUYY, SYUTOKIN and SYUTODATE. The case texts name methods 1 to 6 as
    // straight line, declining balance, equal yearly amounts, lump sum, small asset and lease; 7
    // and 0 are refused or yield nothing.
    void asset(int method, int life, std::int64_t cost, Date acquired) {
        row.GSHOUHOU = method;
        row.TAIYOUYY = life;
        row.SYUTOKIN = yen(cost);
        row.SYUTODATE = acquired;
    }
    // KISYUMISYOUKIN is the opening value the year depreciates from; for example, 262,144 x 0.250
    // gives the 65,536 of the revised-phase case.
    void heldBefore(std::int64_t openingValue) { row.KISYUMISYOUKIN = yen(openingValue); }
    // An individual's dataset, depreciation and the 5 % limit rounded by `mode`.
    void individual(int mode) {
        // DATATYPE 2 marks the dataset as an individual's. In these tables that changes short
        // years to months over twelve and makes the lump sum a fixed third.
        accInf.DATATYPE = 2;
        accInf.SDAI_HASUU1 = mode;
        accInf.SDAI_HASUU2 = mode;
    }
    void months(int first, int last) {
        row.SYOUKIKANSTR = first;
        row.SYOUKIKANEND = last;
    }

    // A fresh engine is built on every call. Initialise comes before CalcRow, and the record is
    // returned by value, so it outlives the engine.
    TGenkaSyokyakuSisanRec calc() const {
        DepreciationEngine engine(accInf);
        engine.Initialise();
        engine.CalcRow(row);
        return engine.rec();
    }
};

// One table row for runCases. setUp edits a default Fixture, and more, when set, adds checks of
// its own. In these tables status 0 goes with an asset acquired in or after the year, 1 with a
// continuing asset, 2 with full depreciation, 3 with retirement, 4 with sale, 5 with the revised
// phase and 6 with the five-year run after the 5 % limit.
struct Case {
    const char* source;
    void (*setUp)(Fixture&);
    std::int64_t ordinary;  // FUTUSYOUKIN in yen
    double rate;            // SYOURITU as a decimal
    int status;
    void (*more)(const TGenkaSyokyakuSisanRec&) = nullptr;
};

// Each case gets a new Fixture, so no setting leaks into the next row; SCOPED_TRACE names the
// failing case by its text.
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
             // Months 4 to 12 are nine months: 1,000,000 x 0.100 x 9/12 = 75,000.
             f.row.SYOUKIKANSTR = 4;
         },
         75'000, 0.100, 0},
        {"the same in a 6-month year: rate 0.050, 50,000",
         [](Fixture& f) {
             // A corporation's six-month year converts the rate itself, 0.100 x 6/12 = 0.050, and
             // applies it to months 1 to 6 as the whole year: 1,000,000 x 0.050 = 50,000.
             f.fiscalYear(2020y / 7 / 1, 2020y / 12 / 31);
             f.asset(1, 10, 1'000'000, 2020y / 7 / 1);
             f.row.SYOUKIKANEND = 6;
         },
         50'000, 0.050, 0},
        {"200 %: guaranteed 65,520 above 52,428.8 switches to 262,144 x 0.250 = 65,536",
         [](Fixture& f) {
             // Acquired in 2013, so the 200 % table applies (RateKind 2). The guarantee is
             // 1,000,000 x 0.06552 = 65,520, and 262,144 x 0.200 = 52,428.8 falls short of it, so
             // the revised cost 262,144 is taken at the revised rate 0.250, with status 5.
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
             // Acquired in June 2010, so the 250 % table applies (RateKind 1). 133,484 x 0.250 =
             // 33,371 is below the guaranteed 44,480, so the revised rate 0.334 gives 44,583.656,
             // truncated.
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
             // A full 100,000 would take the value below one yen, so the year stops at one yen and
             // takes 10,001 - 1 = 10,000.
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
             // Acquired in 2000, so the old rules apply (RateKind 0). 60,000 x 0.206 = 12,360
             // would take the value below 50,000, which is 5 % of the cost, so the year takes only
             // the 10,000 above it.
             f.asset(2, 10, 1'000'000, 2000y / 6 / 1);
             f.heldBefore(60'000);
             f.row.MATUMISYOUKIN = yen(50'000);
         },
         10'000, 0.206, 1, [](const TGenkaSyokyakuSisanRec& rec) { EXPECT_EQ(rec.RateKind, 0); }},
        {"old rules at 5 %, year from 2008: (50,000 - 1) x 12 / 60 = 9,999.8 -> 9,999",
         [](Fixture& f) {
             // In a year from 2008, an asset at the 5 % limit spreads its value less one yen over
             // five years: (50,000 - 1) x 12/60 = 9,999.8, truncated in mode 0, with status 6.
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
             // SDAI_HASUU1 at 1 rounds the same 9,999.8 half up to 10,000.
             f.accInf.SDAI_HASUU1 = 1;
             f.asset(2, 10, 1'000'000, 2000y / 6 / 1);
             f.heldBefore(50'000);
         },
         10'000, 0.206, 6},
        {"old rules at 5 % in a year starting 2006: nothing more",
         [](Fixture& f) {
             // In a 2006 year the five-year run is not open, so an asset already at the limit
             // takes nothing and gets status 2.
             f.fiscalYear(2006y / 1 / 1, 2006y / 12 / 31);
             f.asset(2, 10, 1'000'000, 2000y / 6 / 1);
             f.heldBefore(50'000);
             f.row.MATUMISYOUKIN = yen(50'000);
         },
         0, 0.206, 2},
        {"old declining balance, life 10 in a 6-month year: converted life 20, rate 0.109, "
         "p = 6/6",
         [](Fixture& f) {
             // A corporation's six-month year doubles the old declining-balance life to 20, whose
             // rate is 0.109, applied for the whole converted year: 500,000 x 0.109 = 54,500.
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
             // Life 60 doubles to 120, beyond the rate table, so the table's 0.038 is kept and
             // scaled by 6/12: 500,000 x 0.038 x 6/12 = 9,500, with LifeBeyondTable set.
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
             // An individual's lump sum takes a third of the cost a year: 200,000 / 3 = 66,666.67,
             // truncated.
             f.accInf.DATATYPE = 2;
             f.asset(4, 0, 200'000, 2020y / 3 / 1);
         },
         66'666, 0, 0},
        {"lump-sum, third year with 66,668 left takes the rest",
         [](Fixture& f) {
             f.accInf.DATATYPE = 2;
             // In the third year the whole opening 66,668 is taken, so the three years add up
             // exactly to the cost.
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
             // A corporation's lump sum in a short year scales by the year's months over 36:
             // 200,000 x 6/36 = 33,333.33, truncated.
             f.fiscalYear(2020y / 7 / 1, 2020y / 12 / 31);
             f.asset(4, 0, 200'000, 2020y / 7 / 1);
         },
         33'333, 0, 0},
        {"lease 650,000 less 50,000 guaranteed over 60 months: 120,000 a year",
         [](Fixture& f) {
             // The base KISOKIN is the cost less the guaranteed residual, 600,000, spread over the
             // 60-month term: 10,000 a month, 120,000 for twelve months.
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
        {"lease, 125,000 left: the year stops at the guaranteed residual 50,000, 75,000 "
         "(所得税法施行令120条の2①六; 125,000 wrote the guarantee off)",
         [](Fixture& f) {
             // Held four years with 125,000 left. A full 120,000 would pass the 50,000 guarantee,
             // so only 125,000 - 50,000 = 75,000 is taken.
             f.asset(6, 60, 650'000, 2016y / 1 / 1);
             f.row.ZANKAHOSYOUGAKU = yen(50'000);
             f.heldBefore(125'000);
         },
         75'000, 0, 1},
        {"equal yearly amounts, 9 months of 1,200,000 over 10 years: 90,000",
         [](Fixture& f) {
             // 1,200,000 / 10 = 120,000 a year; months 4 to 12 take 9/12 of it, 90,000.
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
             // Life 101 has no declining-balance rate, so the rate, the amount and both guarantee
             // fields stay zero.
             EXPECT_EQ(rec.GuaranteeRatio, 0.0);
             EXPECT_EQ(rec.GuaranteedAmount, 0.0);
         }},
        {"unknown method 7: nothing", [](Fixture& f) { f.asset(7, 10, 1'000'000, 2020y / 5 / 1); },
         0, 0, 0},
    };
    runCases(std::begin(cases), std::end(cases));
}

// An individual's year of starting the business or of death is a short year
// in which the full-year amount at the table's rate is taken for the months
// of use over twelve (所得税法施行令132条); the rate and the life of the old
// declining balance are never converted, nor is the revised rate. A
// corporation's short business year converts them (耐用年数省令4条2項, 5条2項).
TEST(DepreciationEngine, AnIndividualsShortYearTakesTheMonthsOfUseOverTwelve) {
    const Case cases[] = {
        {"business from 1 July, straight line 6 years (0.167), cost 1,000,000: 83,500 "
         "(所得税法施行令132条; the converted 0.084 gave 84,000)",
         [](Fixture& f) {
             f.individual(0);
             f.fiscalYear(2020y / 7 / 1, 2020y / 12 / 31);
             // 1,000,000 x 0.167 = 167,000 for a full year; x 6/12 = 83,500.
             f.asset(1, 6, 1'000'000, 2020y / 7 / 1);
             f.months(1, 6);
         },
         83'500, 0.167, 0},
        {"year of death ending 2 February, straight line 0.100, cost 1,000,000: 16,666 in mode 0 "
         "(jtri.or.jp counsel 416; 所得税法施行令132条①一, ③; the converted 0.017 gave 17,000)",
         [](Fixture& f) {
             f.individual(0);
             // A two-month year: 1,000,000 x 0.100 x 2/12 = 16,666.67, truncated in mode 0.
             f.fiscalYear(2020y / 1 / 1, 2020y / 2 / 2);
             f.asset(1, 10, 1'000'000, 2015y / 1 / 1);
             f.heldBefore(500'000);
             f.months(1, 2);
         },
         16'666, 0.100, 1},
        {"1 January to 13 February, straight line 25 years (0.040), cost 300,623: 2,004 "
         "(所得税法施行令132条; the converted 0.007 gave 2,104)",
         [](Fixture& f) {
             f.individual(0);
             f.fiscalYear(2020y / 1 / 1, 2020y / 2 / 13);
             // 300,623 x 0.040 = 12,024.92; x 2/12 = 2,004.15, truncated to 2,004.
             f.asset(1, 25, 300'623, 2015y / 1 / 1);
             f.heldBefore(250'000);
             f.months(1, 2);
         },
         2'004, 0.040, 1},
        {"old declining balance, life 10, six months: 300,000 x 0.206 x 6/12 = 30,900 "
         "(所得税法施行令132条; the converted life 20 gave 0.109 and 32,700)",
         [](Fixture& f) {
             f.individual(0);
             f.fiscalYear(2020y / 7 / 1, 2020y / 12 / 31);
             f.asset(2, 10, 1'000'000, 2005y / 1 / 1);
             f.heldBefore(300'000);
             f.months(1, 6);
         },
         30'900, 0.206, 1,
         [](const TGenkaSyokyakuSisanRec& rec) {
             // RateKind 0 confirms the old table. LifeBeyondTable stays false because an
             // individual's life is not doubled.
             EXPECT_EQ(rec.RateKind, 0);
             EXPECT_FALSE(rec.LifeBeyondTable);
         }},
        {"old declining balance, life 60, six months: the table's 0.038 x 6/12 = 38,000, no life "
         "beyond the table (所得税法施行令132条)",
         [](Fixture& f) {
             f.individual(0);
             f.fiscalYear(2020y / 7 / 1, 2020y / 12 / 31);
             // Life 60 is kept with its table rate: 2,000,000 x 0.038 x 6/12 = 38,000.
             f.asset(2, 60, 5'000'000, 1990y / 1 / 1);
             f.heldBefore(2'000'000);
             f.months(1, 6);
         },
         38'000, 0.038, 1,
         [](const TGenkaSyokyakuSisanRec& rec) { EXPECT_FALSE(rec.LifeBeyondTable); }},
        {"old straight line, life 20, five months: 1,800,000 x 0.050 x 5/12 = 37,500 "
         "(所得税法施行令132条; the converted 0.021 gave 37,800)",
         [](Fixture& f) {
             f.individual(0);
             f.fiscalYear(2020y / 1 / 1, 2020y / 5 / 31);
             // Acquired in 1998 under the old straight line, the base is 90 % of the cost:
             // 1,800,000 x 0.050 x 5/12 = 37,500.
             f.asset(1, 20, 2'000'000, 1998y / 4 / 1);
             f.heldBefore(300'000);
             f.months(1, 5);
         },
         37'500, 0.050, 1},
        {"200 % in the revised phase, five months: 262,144 x the table's 0.250 x 5/12 = "
         "27,306.67, 27,306 (所得税法施行令132条; the converted 0.105 gave 27,525)",
         [](Fixture& f) {
             f.individual(0);
             f.fiscalYear(2020y / 1 / 1, 2020y / 5 / 31);
             // The expected SYOURITU stays the 200 % table's 0.200, while the amount uses
             // RevisedRate 0.25 on the revised cost 262,144.
             f.asset(2, 10, 1'000'000, 2013y / 1 / 1);
             f.heldBefore(262'144);
             f.months(1, 5);
         },
         27'306, 0.200, 5,
         [](const TGenkaSyokyakuSisanRec& rec) {
             EXPECT_TRUE(rec.RevisedPhase);
             EXPECT_DOUBLE_EQ(rec.RevisedRate, 0.25);
         }},
        {"a corporation's five-month year converts the straight-line rate: 0.042, 50,400 "
         "(耐用年数省令4条2項)",
         [](Fixture& f) {
             // 0.100 x 5/12 = 0.0417 is expected as 0.042, and the five months are the whole
             // converted year: 1,200,000 x 0.042 = 50,400.
             f.fiscalYear(2020y / 8 / 1, 2020y / 12 / 31);
             f.asset(1, 10, 1'200'000, 2020y / 8 / 1);
             f.months(1, 5);
         },
         50'400, 0.042, 0},
        {"a corporation's five-month year converts the 200 % rate: 0.167, 200,400 "
         "(耐用年数省令4条2項)",
         [](Fixture& f) {
             // Life 5's 200 % rate is 0.400; x 5/12 = 0.1667, expected as 0.167; 1,200,000 x 0.167
             // = 200,400.
             f.fiscalYear(2020y / 8 / 1, 2020y / 12 / 31);
             f.asset(2, 5, 1'200'000, 2020y / 8 / 1);
             f.months(1, 5);
         },
         200'400, 0.167, 0},
        {"a corporation's five-month year converts the revised rate: 0.105, 27,525 "
         "(耐用年数省令4条2項)",
         [](Fixture& f) {
             // The rate shown is the converted 200 % rate 0.084, and RevisedRate becomes 0.105:
             // 262,144 x 0.105 = 27,525.12, truncated.
             f.fiscalYear(2020y / 1 / 1, 2020y / 5 / 31);
             f.asset(2, 10, 1'000'000, 2013y / 1 / 1);
             f.heldBefore(262'144);
             f.months(1, 5);
         },
         27'525, 0.084, 5,
         [](const TGenkaSyokyakuSisanRec& rec) { EXPECT_DOUBLE_EQ(rec.RevisedRate, 0.105); }},
    };
    runCases(std::begin(cases), std::end(cases));
}

// Every method in an individual's year of 1, 5, 6 and 11 months, the asset
// acquired on its first day and depreciated in every month of it: the
// full-year amount at the table's rate times the months over twelve for the
// rate methods, months over twelve (or over the lease term) for the others,
// a third for the lump sum and the cost for a small asset.
TEST(DepreciationEngine, EveryMethodInAnIndividualsYearOfOneToElevenMonths) {
    // Figures per method number. rate is the expected SYOURITU, 0 for the methods that show none.
    struct Asset {
        int method, life;
        std::int64_t cost;
        double rate;
    };
    const std::map<int, Asset> assets{
        {1, {1, 10, 1'200'000, 0.100}}, {2, {2, 5, 1'200'000, 0.400}}, {3, {3, 10, 1'200'000, 0}},
        {4, {4, 0, 360'000, 0}},        {5, {5, 0, 100'000, 0}},       {6, {6, 60, 1'200'000, 0}},
    };
    struct Row {
        int months, method;
        std::int64_t ordinary;
    };
    const Row rows[] = {
        // straight line: 1,200,000 x 0.100 x k/12
        {1, 1, 10'000},
        {5, 1, 50'000},
        {6, 1, 60'000},
        {11, 1, 110'000},
        // 200 % declining balance: 1,200,000 x 0.400 x k/12, far above the guarantee
        {1, 2, 40'000},
        {5, 2, 200'000},
        {6, 2, 240'000},
        {11, 2, 440'000},
        // equal yearly amounts: 1,200,000 / 10 x k/12
        {1, 3, 10'000},
        {5, 3, 50'000},
        {6, 3, 60'000},
        {11, 3, 110'000},
        // lump sum: a third whatever the months
        {1, 4, 120'000},
        {5, 4, 120'000},
        {6, 4, 120'000},
        {11, 4, 120'000},
        // small asset: its cost
        {1, 5, 100'000},
        {5, 5, 100'000},
        {6, 5, 100'000},
        {11, 5, 100'000},
        // lease term: 1,200,000 x k/60
        {1, 6, 20'000},
        {5, 6, 100'000},
        {6, 6, 120'000},
        {11, 6, 220'000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("method " + std::to_string(r.method) + ", " + std::to_string(r.months) +
                     " months");
        const Asset& a = assets.at(r.method);
        Fixture f;
        f.individual(0);
        // A year of k months is the last k months of 2020; for k = 5 it starts on 1 August (13 - 5
        // = 8). The asset is acquired on that first day, and months 1 to k are every month of the
        // year.
        const Date first = 2020y / std::chrono::month(static_cast<unsigned>(13 - r.months)) / 1;
        f.fiscalYear(first, 2020y / 12 / 31);
        f.asset(a.method, a.life, a.cost, first);
        f.months(1, r.months);
        const TGenkaSyokyakuSisanRec rec = f.calc();
        EXPECT_EQ(rec.FUTUSYOUKIN, yen(r.ordinary));
        EXPECT_EQ(rec.SYOURITU, rate(a.rate));
        // Every row expects status 0, since each asset is acquired in the year.
        EXPECT_EQ(rec.Status, 0);
    }
}

// A lease's book value ends at the guaranteed residual (所得税法施行令120条の2①
// 六; 法人税法施行令48条の2①六): the year takes at most what is left above it,
// and a remainder above it of less than one month's amount. Cost 650,003 or
// 605,003 less a guarantee of 50,000 (above one month, 10,000.05) or 5,000
// (below it) leaves the base 600,003 over 60 months: 120,000.6 a year.
TEST(DepreciationEngine, ALeaseEndsAtItsGuaranteedResidualInEveryMode) {
    struct Row {
        const char* source;
        std::int64_t cost, guarantee, openingValue;
        int mode;
        std::int64_t ordinary;
    };
    // The yearly 120,000.6 truncates to 120,000 in mode 0 and becomes 120,001 in modes 1 and 2. In
    // mode 0, 170,003 - 120,000 leaves 50,003, and the 3 above the guarantee, less than a month,
    // joins the year for 120,003. In mode 1, 169,999 - 120,001 would fall below 50,000, so the
    // year stops at 119,999.
    const Row rows[] = {
        {"last year, guarantee above a month, mode 0: 120,000 and the remainder 3 above the "
         "guarantee (120,000 left 50,003)",
         650'003, 50'000, 170'003, 0, 120'003},
        {"last year, guarantee above a month, mode 1: four years of 120,001 leave 169,999; the "
         "year stops at 50,000 (120,001 went below it)",
         650'003, 50'000, 169'999, 1, 119'999},
        {"last year, guarantee above a month, mode 2 (one month 10,001)", 650'003, 50'000, 169'999,
         2, 119'999},
        {"next-to-last year, guarantee above a month, mode 0", 650'003, 50'000, 290'003, 0,
         120'000},
        {"next-to-last year, guarantee above a month, mode 1", 650'003, 50'000, 290'000, 1,
         120'001},
        {"next-to-last year, guarantee above a month, mode 2", 650'003, 50'000, 290'000, 2,
         120'001},
        {"last year, guarantee below a month, mode 0 (125,003 wrote the guarantee off)", 605'003,
         5'000, 125'003, 0, 120'003},
        {"last year, guarantee below a month, mode 1 (124,999 wrote it off)", 605'003, 5'000,
         124'999, 1, 119'999},
        {"last year, guarantee below a month, mode 2 (124,999 wrote it off)", 605'003, 5'000,
         124'999, 2, 119'999},
        {"next-to-last year, guarantee below a month, mode 0", 605'003, 5'000, 245'003, 0, 120'000},
        {"next-to-last year, guarantee below a month, mode 1", 605'003, 5'000, 245'000, 1, 120'001},
        {"next-to-last year, guarantee below a month, mode 2", 605'003, 5'000, 245'000, 2, 120'001},
        {"the book value at the guarantee already: nothing", 605'003, 5'000, 5'000, 0, 0},
        {"below the guarantee (a ledger written off before): nothing", 605'003, 5'000, 4'000, 0, 0},
        {"no guarantee, the last 125,000: all of it", 600'000, 0, 125'000, 0, 125'000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        Fixture f;
        f.individual(r.mode);
        // Opening values above 200,000 are next-to-last years, held three years before 2020, and
        // the rest are last years, held four. The acquisition date places each row in the 60-month
        // term.
        const int years = r.openingValue > 200'000 ? 3 : 4;  // before this one
        f.asset(6, 60, r.cost, std::chrono::year(2020 - years) / 1 / 1);
        f.row.ZANKAHOSYOUGAKU = yen(r.guarantee);
        f.heldBefore(r.openingValue);
        const TGenkaSyokyakuSisanRec rec = f.calc();
        EXPECT_EQ(rec.FUTUSYOUKIN, yen(r.ordinary));
        // KISOKIN is checked in every row as the cost less the guarantee, whatever the year or
        // mode.
        EXPECT_EQ(rec.KISOKIN, yen(r.cost - r.guarantee));
    }
}

// The switch to the revised rate comes when the amount before adjustment
// falls short of the guaranteed amount, the two compared unrounded
// (所得税法施行令120条の2②); the guaranteed amount in whole yen is what the
// schedule shows. Cost 1,000,001 guarantees 65,520.06552 (200 %, life 10);
// an opening value of 327,600 gives 65,520 before adjustment, 327,601 gives
// 65,520.2.
TEST(DepreciationEngine, TheGuaranteeTestComparesUnroundedAmountsInEveryMode) {
    struct Row {
        const char* source;
        int dataType, mode;
        std::int64_t cost, openingValue;
        std::int64_t ordinary, shownGuarantee;
        int status;
    };
    // shownGuarantee is the guarantee in whole yen: 65,520 in modes 0 and 1 and 65,521 in mode 2.
    // The switch itself compares against the unrounded 65,520.06552.
    const Row rows[] = {
        {"mode 0: 65,520 is short of 65,520.06552, so 327,600 x 0.250 = 81,900 "
         "(所得税法施行令120条の2②; the rounded 65,520 gave 65,520)",
         2, 0, 1'000'001, 327'600, 81'900, 65'520, 5},
        {"mode 0: 65,520.2 is not short", 2, 0, 1'000'001, 327'601, 65'520, 65'520, 1},
        {"mode 1: 65,520 is short (the rounded 65,520 gave 65,520)", 2, 1, 1'000'001, 327'600,
         81'900, 65'520, 5},
        {"mode 1: 65,520.2 is not short", 2, 1, 1'000'001, 327'601, 65'520, 65'520, 1},
        {"mode 2: 65,520 is short", 2, 2, 1'000'001, 327'600, 81'900, 65'521, 5},
        {"mode 2, opening value 327,601: 65,520.2 is not short of 65,520.07, so 65,521 "
         "(所得税法施行令120条の2②; the rounded 65,521 gave 81,901)",
         2, 2, 1'000'001, 327'601, 65'521, 65'521, 1},
        {"equal amounts are not short: 65,520 against 65,520 exactly", 2, 0, 1'000'000, 327'600,
         65'520, 65'520, 1},
        {"a corporation compares the same way: 81,900", 1, 0, 1'000'001, 327'600, 81'900, 65'520,
         5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        Fixture f;
        // Only SDAI_HASUU1 carries the mode here; DATATYPE varies so the last row shows a
        // corporation compares the same way.
        f.accInf.DATATYPE = r.dataType;
        f.accInf.SDAI_HASUU1 = r.mode;
        f.asset(2, 10, r.cost, 2013y / 1 / 1);
        f.heldBefore(r.openingValue);
        const TGenkaSyokyakuSisanRec rec = f.calc();
        EXPECT_EQ(rec.FUTUSYOUKIN, yen(r.ordinary));
        EXPECT_EQ(rec.GuaranteedAmount, static_cast<double>(r.shownGuarantee));
        // GuaranteeCost is the cost the guarantee ratio is taken from, here the plain cost in
        // every row.
        EXPECT_EQ(rec.GuaranteeCost, yen(r.cost));
        EXPECT_EQ(rec.Status, r.status);
        // RevisedPhase is expected exactly when status is 5, so the two cannot disagree.
        EXPECT_EQ(rec.RevisedPhase, r.status == 5);
    }

    // The 250 % rules: cost 1,000,001 guarantees 44,480.04448 (life 10);
    // 177,920 x 0.250 = 44,480 is short of it: 177,920 x 0.334 = 59,425.28.
    Fixture f;
    f.individual(0);
    // Acquired in June 2010, so the 250 % table applies: 177,920 x 0.334 = 59,425.28, truncated to
    // 59,425.
    f.asset(2, 10, 1'000'001, 2010y / 6 / 1);
    f.heldBefore(177'920);
    const TGenkaSyokyakuSisanRec rec = f.calc();
    EXPECT_EQ(rec.RateKind, 1);
    EXPECT_EQ(rec.FUTUSYOUKIN, yen(59'425));
    EXPECT_EQ(rec.GuaranteedAmount, 44'480.0);
    EXPECT_EQ(rec.Status, 5);
}

// The old rules depreciate to 95 % of the cost: the 5 % limit is what is left
// above the 95 % amount rounded by the dataset's mode (NTA 確定申告書等作成
// コーナー FAQ 減価償却費の端数処理). Cost 3,333,333: 95 % = 3,166,666.35.
TEST(DepreciationEngine, TheFivePercentLimitIsWhatIsLeftAboveNinetyFivePercent) {
    struct Row {
        const char* source;
        int mode;
        std::int64_t cost, openingValue, ordinary;
        int status;
    };
    // The limit is the cost less 95 % of the cost rounded by mode: 3,333,333 - 3,166,666 = 166,667
    // in modes 0 and 1, and 166,666 in mode 2. A value above the limit takes the year only down to
    // it. A value at the limit opens the five-year run (status 6) of (limit - 1) x 12/60.
    const Row rows[] = {
        {"mode 2: 95 % rounded up 3,166,667, 5 % = 166,666, five-year amount "
         "(166,666 - 1) x 12/60 = 33,333 (NTA FAQ 減価償却費の端数処理; 5 % rounded up gave "
         "33,334)",
         2, 3'333'333, 166'666, 33'333, 6},
        {"mode 0: 95 % truncated 3,166,666, limit 166,667: 200,000 stops at it, 33,333 (5 % "
         "truncated to 166,666 passed 95 % by a yen)",
         0, 3'333'333, 200'000, 33'333, 1},
        {"mode 1: 95 % rounded 3,166,666, limit 166,667: 33,333", 1, 3'333'333, 200'000, 33'333, 1},
        {"mode 2: limit 166,666: 200,000 stops at it, 33,334 (5 % rounded up stopped a yen short "
         "of 95 %)",
         2, 3'333'333, 200'000, 33'334, 1},
        {"mode 2, book value 166,667: one yen above the limit, the year takes it (the five "
         "years began a year early)",
         2, 3'333'333, 166'667, 1, 1},
        {"mode 0, book value 166,667: at the limit, the five years begin: (166,667 - 1) x 12/60 = "
         "33,333.2",
         0, 3'333'333, 166'667, 33'333, 6},
        {"5 % of the cost in whole yen: 166,667 either way", 0, 3'333'340, 200'000, 33'333, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        Fixture f;
        f.individual(r.mode);
        // Acquired in 2000, so the old declining-balance rules apply in every row, as the RateKind
        // 0 check confirms.
        f.asset(2, 10, r.cost, 2000y / 6 / 1);
        f.heldBefore(r.openingValue);
        const TGenkaSyokyakuSisanRec rec = f.calc();
        EXPECT_EQ(rec.RateKind, 0);
        EXPECT_EQ(rec.FUTUSYOUKIN, yen(r.ordinary));
        EXPECT_EQ(rec.Status, r.status);
    }
}

// The ledger's months are taken as stored; an asset retired or sold in the
// year whose months run past the month of the disposal is marked for the
// ledger findings.
TEST(DepreciationEngine, MonthsRunningPastADisposalInTheYearAreMarked) {
    // In these rows JYOBAI 1 marks a retirement and 2 a sale, GENSYODATE is its date, and marked
    // tells whether MonthsPastDisposal is expected.
    struct Row {
        const char* what;
        void (*setUp)(Fixture&);
        bool marked;
    } const rows[] = {
        {"retired 30 June, months 1 to 12",
         [](Fixture& f) {
             f.row.JYOBAI = 1;
             f.row.GENSYODATE = 2020y / 6 / 30;
         },
         true},
        {"retired 30 June, months 1 to 6",
         [](Fixture& f) {
             f.row.JYOBAI = 1;
             f.row.GENSYODATE = 2020y / 6 / 30;
             f.months(1, 6);
         },
         false},
        {"sold 15 June, months 1 to 7",
         [](Fixture& f) {
             f.row.JYOBAI = 2;
             f.row.GENSYODATE = 2020y / 6 / 15;
             f.months(1, 7);
         },
         true},
        {"sold in the year before, months 1 to 12",
         [](Fixture& f) {
             f.row.JYOBAI = 2;
             // A sale dated before the year is moved to the year's last day, as
             // AssemblesTheRecordFromTheLedgerRow checks, so no month runs past it.
             f.row.GENSYODATE = 2019y / 12 / 20;
         },
         false},
        {"sold on the year's last day, months 1 to 12",
         [](Fixture& f) {
             f.row.JYOBAI = 2;
             // A sale on the year's last day leaves no month after it, so months up to 12 are not
             // marked.
             f.row.GENSYODATE = 2020y / 12 / 31;
         },
         false},
        {"a date of disposal without the mark",
         [](Fixture& f) { f.row.GENSYODATE = 2020y / 6 / 30; }, false},
        {"a lump sum goes on after its disposal",
         [](Fixture& f) {
             f.asset(4, 0, 300'000, 2019y / 1 / 1);
             f.row.JYOBAI = 1;
             f.row.GENSYODATE = 2020y / 6 / 30;
         },
         false},
        {"typed-in depreciation does not rest on the months",
         [](Fixture& f) {
             f.row.JYOBAI = 1;
             f.row.GENSYODATE = 2020y / 6 / 30;
             f.row.ISINPFUTUSYOUKIN = 1;
         },
         false},
        {"year from July, retired 10 September (its third month), months 1 to 4",
         [](Fixture& f) {
             // In a year from July, 10 September falls in the year's third month, so months 1 to 4
             // run one month past it and months 1 to 3 do not.
             f.fiscalYear(2020y / 7 / 1, 2020y / 12 / 31);
             f.row.JYOBAI = 1;
             f.row.GENSYODATE = 2020y / 9 / 10;
             f.months(1, 4);
         },
         true},
        {"year from July, retired 10 September, months 1 to 3",
         [](Fixture& f) {
             f.fiscalYear(2020y / 7 / 1, 2020y / 12 / 31);
             f.row.JYOBAI = 1;
             f.row.GENSYODATE = 2020y / 9 / 10;
             f.months(1, 3);
         },
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fixture f;
        f.asset(1, 10, 1'000'000, 2015y / 1 / 1);
        f.heldBefore(500'000);
        r.setUp(f);
        EXPECT_EQ(f.calc().MonthsPastDisposal, r.marked);
    }
}

// Months 0 to 0 (the column's default) mean no month of depreciation in the
// year; they enter only methods 1, 2, 3 and 6 (and the months shown of 4).
TEST(DepreciationEngine, MonthsZeroToZeroAreNoMonthOfDepreciation) {
    const Case cases[] = {
        {"straight line: nothing this year",
         [](Fixture& f) {
             f.asset(1, 10, 1'000'000, 2015y / 1 / 1);
             f.heldBefore(500'000);
             f.months(0, 0);
         },
         0, 0.100, 1},
        {"200 %: nothing, also in the revised phase",
         [](Fixture& f) {
             f.asset(2, 10, 1'000'000, 2013y / 1 / 1);
             f.heldBefore(262'144);
             f.months(0, 0);
         },
         0, 0.200, 5},
        {"a lease whose remainder is below one month's amount: nothing without a month",
         [](Fixture& f) {
             // 600,000 over 60 months is 10,000 a month. The 5,000 left is less than one month's
             // amount and is taken only when the year has a month of depreciation.
             f.asset(6, 60, 600'000, 2016y / 1 / 1);
             f.heldBefore(5'000);
             f.months(0, 0);
         },
         0, 0, 1},
        {"equal yearly amounts: nothing",
         [](Fixture& f) {
             f.asset(3, 10, 1'200'000, 2018y / 1 / 1);
             f.heldBefore(1'000'000);
             f.months(0, 0);
         },
         0, 0, 1},
        {"the lump sum does not count months: a third",
         [](Fixture& f) {
             f.accInf.DATATYPE = 2;
             // The lump sum is 300,000 / 3 = 100,000 with or without months.
             f.asset(4, 0, 300'000, 2019y / 1 / 1);
             f.heldBefore(200'000);
             f.months(0, 0);
         },
         100'000, 0, 1},
        {"a fully depreciated straight-line asset",
         [](Fixture& f) {
             f.asset(1, 10, 1'000'000, 2005y / 1 / 1);
             f.heldBefore(1);
             f.row.MATUMISYOUKIN = yen(1);
             f.months(0, 0);
         },
         0, 0.100, 2},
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
             // Starting month 13 is refused for an asset in the year, as the range test shows.
             // Here calc still succeeds, so the not-yet-acquired path ends before that check.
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
             // Without an acquisition date the asset counts as held before the year under the old
             // rules. The base is 90 % of the cost, and 900,000 x 0.100 = 90,000 takes 400,000 to
             // 310,000.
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
             // Sold with a date before the year: DecreaseDate becomes the year's last day and
             // status 4, and a full year's 100,000 is still computed.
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
             // Retired mid-year: status 3, but still 100,000, because the stored months 1 to 12
             // are used as they are.
             f.row.GENSYODATE = 2020y / 6 / 1;
         },
         100'000, 0.100, 3,
         [](const TGenkaSyokyakuSisanRec& rec) {
             EXPECT_EQ(isoText(rec.DecreaseDate), "2020-06-01");
         }},
        {"no disposal: no decrease date even when one is stored",
         [](Fixture& f) {
             f.asset(1, 10, 1'000'000, 2020y / 1 / 1);
             // Without JYOBAI the stored GENSYODATE is not carried into DecreaseDate.
             f.row.GENSYODATE = 2020y / 6 / 1;
         },
         100'000, 0.100, 0,
         [](const TGenkaSyokyakuSisanRec& rec) { EXPECT_FALSE(isDateSet(rec.DecreaseDate)); }},
        {"rate, base and depreciation typed in: exactly the stored values, status computed",
         [](Fixture& f) {
             f.asset(1, 10, 1'000'000, 2015y / 1 / 1);
             f.heldBefore(500'000);
             f.row.MATUMISYOUKIN = yen(1);
             // Each ISINP flag set to 1 makes the record take the row's stored rate, base or
             // depreciation instead of computing it. The status is still computed, and the stored
             // months 2 to 7 pass through.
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
             // With base and depreciation typed in, the 200 % guarantee is still computed from the
             // cost: 1,000,000 x 0.06552 = 65,520.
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
             // The stored KAITEISYUTOKUKAGAKU is 1, and with ISINPKAITEISYUTOKUKAGAKU set the
             // typed-in 262,144 replaces it: 262,144 x 0.250 = 65,536.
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
             // TEIRITU200 moves the 2010 asset to the 200 % table, with TAIYONENSU200 and
             // SYUTOKUKAGAKUCHOSEI carried into the record. The year takes 500,000 x 0.200 =
             // 100,000, and the guarantee is taken on the adjusted 600,000.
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
             // TEIRITU250 keeps a 2013 acquisition on the 250 % table: 500,000 x 0.250 = 125,000,
             // RateKind 1.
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
    // Percentages are held as Money: 80 % is yen(80), and 33.3 % is 333,000 ten-thousandths.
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
        // BusinessAmount is SYOUKINKEI times the share over 100, rounded by SDAI_HASUU3: 1,001 x
        // 33.3 % = 333.333 gives 333 in modes 0 and 1 and 334 in mode 2.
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
    // The 2010 acquisition switches the engine's current table to the 250 % variant.
    EXPECT_EQ(engine.currentTable().variant(), RateTable::Variant::Declining250);

    // An asset without a ledger row keeps the initial record.
    engine.Initialise();
    // A second Initialise with no CalcRow restores RateKind 2 and the 200 % table, with status 0,
    // a share of 100 and no depreciation, so nothing of the previous asset carries over.
    EXPECT_EQ(engine.rec().RateKind, 2);
    EXPECT_EQ(engine.rec().Status, 0);
    EXPECT_EQ(engine.rec().JIGYOUWARIAI, yen(100));
    EXPECT_EQ(engine.rec().FUTUSYOUKIN, Money{});
    EXPECT_FALSE(engine.rec().RevisedPhase);
    EXPECT_EQ(engine.currentTable().variant(), RateTable::Variant::Declining200);
}

TEST(DepreciationEngine, RefusesAFiscalYearOfMoreThanTwelveMonths) {
    Fixture f;
    // Thirteen months, the span FiscalMonthCount reports as -1, makes calc throw
    // EDepreciationError even for a small asset.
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
        {"months 0 to 0: no month in the year", [](Fixture& f) { f.months(0, 0); }, ""},
        {"months 0 to 6", [](Fixture& f) { f.months(0, 6); },
         "資産の償却期間（0月～6月）が正しくないため、減価償却費を計算できません。"},
        {"months 6 to 0", [](Fixture& f) { f.months(6, 0); },
         "資産の償却期間（6月～0月）が正しくないため、減価償却費を計算できません。"},
        {"months 13 to 0 of a lease",
         [](Fixture& f) { f.asset(6, 60, 600'000, 2019y / 1 / 1), f.months(13, 0); },
         "資産の償却期間（13月～0月）が正しくないため、減価償却費を計算できません。"},
        {"months 13 to 0 of a lump sum",
         [](Fixture& f) { f.asset(4, 0, 300'000, 2019y / 1 / 1), f.months(13, 0); },
         "資産の償却期間（13月～0月）が正しくないため、減価償却費を計算できません。"},
        {"months 13 to 0 of a small asset do not enter its computation",
         [](Fixture& f) { f.asset(5, 0, 100'000, 2019y / 1 / 1), f.months(13, 0); }, ""},
        {"months 13 to 0 without a method do not enter a computation",
         [](Fixture& f) { f.asset(0, 0, 100'000, 2019y / 1 / 1), f.months(13, 0); }, ""},
        {"months near the integer limit beside typed-in depreciation are not read",
         [](Fixture& f) {
             f.row.ISINPFUTUSYOUKIN = 1;
             f.months(-2147483647 - 1, 2147483647);
         },
         ""},
        {"method 7 with a depreciation of the year stored",
         [](Fixture& f) { f.row.GSHOUHOU = 7, f.row.SYOUKINKEI = yen(100'000); },
         "資産の償却方法（7）が正しくないため、減価償却費を計算できません。"},
        {"no method with a depreciation of the year stored",
         [](Fixture& f) { f.row.GSHOUHOU = 0, f.row.SYOUKINKEI = yen(100'000); },
         "資産の償却方法（未設定）が正しくないため、減価償却費を計算できません。"},
        {"method 7 with nothing stored for the year", [](Fixture& f) { f.row.GSHOUHOU = 7; }, ""},
        {"method 7 with only additional depreciation stored",
         [](Fixture& f) {
             // Method 7 is refused only when a year's depreciation beyond the additional one is
             // stored; here SYOUKINKEI equals WARISYOUKIN, so it computes.
             f.row.GSHOUHOU = 7;
             f.row.WARISYOUKIN = yen(5'000);
             f.row.SYOUKINKEI = yen(5'000);
         },
         ""},
        {"method 7 with typed-in depreciation",
         [](Fixture& f) {
             f.row.GSHOUHOU = 7;
             f.row.ISINPFUTUSYOUKIN = 1;
             f.row.SYOUKINKEI = yen(100'000);
         },
         ""},
        {"straight line of life 0 with a depreciation stored",
         [](Fixture& f) { f.row.TAIYOUYY = 0, f.row.SYOUKINKEI = yen(100'000); },
         "資産の耐用年数（0）が正しくないため、減価償却費を計算できません。"},
        {"straight line of life 1 with a depreciation stored",
         [](Fixture& f) { f.row.TAIYOUYY = 1, f.row.SYOUKINKEI = yen(100'000); },
         "資産の耐用年数（1）が正しくないため、減価償却費を計算できません。"},
        {"declining balance of life 101 with a depreciation stored",
         [](Fixture& f) { f.row.GSHOUHOU = 2, f.row.TAIYOUYY = 101, f.row.SYOUKINKEI = yen(1); },
         "資産の耐用年数（101）が正しくないため、減価償却費を計算できません。"},
        {"straight line of life 0 with the rate typed in",
         [](Fixture& f) {
             // With the rate typed in, life 0 is not checked, so the case computes.
             f.row.TAIYOUYY = 0;
             f.row.ISINPSYOURITU = 1;
             f.row.SYOURITU = rate(0.100);
             f.row.SYOUKINKEI = yen(100'000);
         },
         ""},
        {"equal yearly amounts of life 0 with a depreciation stored",
         [](Fixture& f) {
             f.row.GSHOUHOU = 3, f.row.TAIYOUYY = 0, f.row.SYOUKINKEI = yen(100'000);
         },
         "資産の耐用年数（0）が正しくないため、減価償却費を計算できません。"},
        {"a lease of 0 months with a depreciation stored",
         [](Fixture& f) {
             f.row.GSHOUHOU = 6, f.row.TAIYOUYY = 0, f.row.SYOUKINKEI = yen(100'000);
         },
         "資産の耐用年数（0）が正しくないため、減価償却費を計算できません。"},
        {"a lump sum needs no life",
         [](Fixture& f) {
             f.row.GSHOUHOU = 4, f.row.TAIYOUYY = 0, f.row.SYOUKINKEI = yen(100'000);
         },
         ""},
        {"straight line of life 0 with nothing stored for the year",
         [](Fixture& f) { f.row.TAIYOUYY = 0; }, ""},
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
             // JYOBAI 2 is set so the disposal date is read and range-checked.
             f.row.JYOBAI = 2;
             f.row.GENSYODATE = 1700y / 1 / 1;
         },
         "資産の除却・売却日（1700-01-01）が正しくないため、減価償却費を計算できません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // Every case starts from a sound straight-line asset with a name, so the one field a case
        // changes is the only value out of range. The error must carry MEISYOU as AssetName.
        f.asset(1, 10, 1'000'000, 2015y / 1 / 1);
        f.heldBefore(500'000);
        f.row.MEISYOU = "検査用の備品";
        c.setUp(f);
        // An empty expected message means the case must complete without throwing, and nothing
        // else is checked.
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
    // keika250 is 1 only for a year that spans 2012-04-01 without starting on it. keika200 is also
    // 1 for the year starting on that day and for the year after one that spans it. Both are 0
    // long after, and both are -1 for a year ending before it.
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
