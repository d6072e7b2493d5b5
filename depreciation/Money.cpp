#include "depreciation/Money.h"

#include <cmath>
#include <stdexcept>

namespace rendo {

Money Money::fromExtended(long double yen) {
    const long double scaled = yen * static_cast<long double>(kScale);
    // 2^63 is exactly representable; every finite value below it in magnitude
    // converts without overflow.
    constexpr long double kLimit = 9223372036854775808.0L;
    if (!std::isfinite(scaled) || scaled >= kLimit || scaled < -kLimit) {
        throw std::overflow_error("money amount out of range");
    }
    // Nearest ten-thousandth, ties to even, independent of the process's
    // floating-point rounding mode. The fraction is exact in binary.
    long double whole = std::floor(scaled);
    const long double fraction = scaled - whole;
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0.0L)) {
        whole += 1.0L;
    }
    if (whole >= kLimit) {
        throw std::overflow_error("money amount out of range");
    }
    return Money(static_cast<std::int64_t>(whole));
}

}  // namespace rendo
