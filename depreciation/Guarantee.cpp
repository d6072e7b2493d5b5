#include "depreciation/Guarantee.h"

#include <cmath>

namespace rendo {

namespace {

// The guarantee ratio in hundred-millionths: the table's ratios have five
// decimals, so the conversion is exact.
constexpr double kRatioScale = 1e8;
// base (10^-4 yen) x rate (10^-4) is in 10^-8 yen; cost (10^-4 yen) x ratio
// (10^-8) in 10^-12 yen: the first is brought to the second.
constexpr __int128 kAmountToGuaranteeUnits = 10'000;

}  // namespace

bool FallsShortOfGuarantee(Money base, Money rate, Money guaranteeCost, double guaranteeRatio) {
    const __int128 ratio = std::llround(guaranteeRatio * kRatioScale);
    __int128 amount = 0;
    __int128 guaranteed = 0;
    if (__builtin_mul_overflow(static_cast<__int128>(base.raw()), rate.raw(), &amount) ||
        __builtin_mul_overflow(amount, kAmountToGuaranteeUnits, &amount) ||
        __builtin_mul_overflow(static_cast<__int128>(guaranteeCost.raw()), ratio, &guaranteed)) {
        // Beyond any amount of money: the products in extended precision
        // are far apart or both beyond reach.
        return base.toExtended() * rate.toExtended() <
               guaranteeCost.toExtended() * static_cast<long double>(guaranteeRatio);
    }
    return amount < guaranteed;
}

}  // namespace rendo
