#pragma once

#include <cstdint>

#include "depreciation/Date.h"
#include "depreciation/Money.h"

namespace rendo {

// The depreciation of one asset for the dataset's fiscal year, as the
// calculator assembles it from the asset ledger row.
struct TGenkaSyokyakuSisanRec {
    // 0 rules before 2007-04-01, 1 the 250 % rules, 2 the 200 % rules
    std::uint8_t RateKind = 2;
    bool InPeriod = false;  // acquired within the fiscal year
    // 0 新規取得, 1 償却中, 2 償却済, 3 除却, 4 売却, 5 改定償却, 6 再償却
    std::int32_t Status = 0;
    Date AcqDate = kNoDate;       // acquisition date
    bool NotYetAcquired = false;  // acquired after the year: nothing of it is in the year
    Money SYUTOKIN;               // acquisition cost
    Money OpeningValue;           // SYUTOKIN when acquired in the year, else KISYUMISYOUKIN
    std::int32_t GSHOUHOU = 0;
    Money ZANKAHOSYOUGAKU;  // residual value guaranteed under a lease
    Money KISOKIN;          // depreciation base
    std::int32_t TAIYOUYY = 0;
    bool LifeBeyondTable = false;  // converted life of a short year above 100 (old rules)
    Money SYOURITU;                // rate with four decimals (0.206 as 0.2060)
    std::int32_t JYOBAI = 0;       // 0 none, 1 retired, 2 sold
    Date DecreaseDate = kNoDate;   // within the year; unset when JYOBAI is 0
    // Retired or sold within the year, yet the ledger's depreciation months
    // run past the month of the disposal.
    bool MonthsPastDisposal = false;
    std::int32_t SYOUKIKANSTR = 0;
    std::int32_t SYOUKIKANEND = 0;
    Money FUTUSYOUKIN;                         // ordinary depreciation
    Money WARISYOUKIN;                         // additional depreciation (as stored)
    Money SYOUKINKEI;                          // total depreciation (as stored)
    Money MATUMISYOUKIN;                       // closing book value (as stored)
    Money JIGYOUWARIAI = Money::fromYen(100);  // business-use share in percent
    Money BusinessAmount;                      // business part of SYOUKINKEI
    double GuaranteeRatio = 0;
    double RevisedRate = 0;
    double GuaranteedAmount = 0;  // yen, rounded as the schedule shows it
    Money GuaranteeCost;          // the cost that the guarantee ratio applies to
    Money KAITEISYUTOKUKAGAKU;    // revised acquisition cost
    bool RevisedPhase = false;    // the 2007 rules switched to the revised rate
    bool ReDepreciation = false;  // the old rules depreciate below 5 % of cost
    std::int32_t TEIRITU250 = 0;
    std::int32_t TEIRITU200 = 0;
    std::int32_t TAIYONENSU200 = 0;
    Money SYUTOKUKAGAKUCHOSEI;
};

}  // namespace rendo
