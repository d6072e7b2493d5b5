#pragma once

#include "depreciation/Money.h"

namespace rendo {

// The test of the declining-balance rules from 2007: whether the year's
// amount before adjustment (the base at the full-year rate) falls short of
// the guaranteed amount (the cost at the guarantee ratio), when the revised
// cost and rate take over. The law compares the two amounts as they are,
// unrounded; the guaranteed amount in whole yen is only what the schedule
// shows. The rate is in money form (four decimals); the ratio is a ratio of
// the rate table (five decimals, taken to eight). The products are compared
// exactly.
bool FallsShortOfGuarantee(Money base, Money rate, Money guaranteeCost, double guaranteeRatio);

}  // namespace rendo
