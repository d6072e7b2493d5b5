#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "depreciation/Date.h"
#include "depreciation/Money.h"

namespace rendo {

// One row of the depreciation schedule of a settlement statement, as the
// statement readers hand it to the export: one asset's figures for the fiscal
// year, or (SummaryRow 1) the total of the small assets acquired in the year.
struct TGenkaSyokyakuRec {
    std::int32_t RateKind = 0;  // 0 rules before 2007-04-01, 1 the 250 % rules, 2 the 200 % rules
    std::string MEISYOU;        // asset name
    double SURYO = 0;           // quantity
    Date AcqDate = kNoDate;     // acquisition date
    Money SYUTOKIN;             // acquisition cost
    Money GuaranteedAmount;     // guaranteed amount of the declining-balance rules
    // The guaranteed amount unrounded, as the revised rate's test takes it:
    // this cost times this ratio of the rate table.
    Money GuaranteeCost;
    double GuaranteeRatio = 0;
    Money KISOKIN;              // depreciation base
    std::int32_t GSHOUHOU = 0;  // method code 1..6
    std::int32_t TAIYOUYY = 0;  // useful life in years; lease months for method 6
    double Rate = 0;            // depreciation rate as a decimal (0.206)
    std::int32_t Months = 0;    // depreciation months of the year
    Money FUTUSYOUKIN;          // ordinary depreciation
    Money WARISYOUKIN;          // additional depreciation
    Money SYOUKINKEI;           // total depreciation
    double JIGYOUWARIAI = 0;    // business-use share in percent
    Money BusinessAmount;       // part of the total depreciation counted as business expense
    Money MATUMISYOUKIN;        // book value at the end of the year
    std::string TEKIYO;         // remarks
    Money OpeningValue;  // acquisition cost in the year of acquisition, else opening book value
    Money KAITEISYUTOKUKAGAKU;    // revised acquisition cost
    Money RevisedRate;            // revised rate with four decimals (0.2500 as 2500)
    std::int32_t SummaryRow = 0;  // 1 in the small-asset total row
    std::int32_t JYOBAI = 0;      // 0 none, 1 retired, 2 sold
    // Retired or sold within the year, yet the ledger's depreciation months
    // run past the month of the disposal.
    bool MonthsPastDisposal = false;
    std::int32_t TEIRITU250 = 0;
    std::int32_t TEIRITU200 = 0;
    Money SYUTOKUKAGAKUCHOSEI;  // cost on which the guaranteed amount rests under TEIRITU200
};

using TGenkaSyokyakuRecArray = std::vector<TGenkaSyokyakuRec>;
// Takes the rows of a schedule one by one, as they are computed.
using TGenkaSyokyakuRecHandler = std::function<void(const TGenkaSyokyakuRec&)>;

}  // namespace rendo
