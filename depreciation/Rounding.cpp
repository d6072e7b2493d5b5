/*
 * Amounts are rounded to whole yen directly on their integer form. Rates are shifted to a decimal
 * place in long double and cut there, with a one-millionth tolerance. Doubles go to the nearest
 * 32-bit integer, ties to even.
 */
#include "depreciation/Rounding.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace rendo {

namespace {

constexpr long double kTolerance = 0.000001L;

long double scaleOf(std::uint16_t n) {
    // 10^(n-1); n = 0 gives a tenth, as the power of ten would.
    return std::pow(10.0L, static_cast<long double>(static_cast<int>(n) - 1));
}

}  // namespace

Money RoundCurrency(int mode, Money amount) {
    constexpr std::int64_t kScale = Money::kScale;
    const std::int64_t raw = amount.raw();
    std::int64_t yen = raw / kScale;  // truncated toward zero
    // The rest carries the sign of raw, so a negative amount rounds as the mirror of a positive
    // one: in mode 1, raw -25000 (-2.5 yen) gives yen -2, rest -5000, then -3.
    const std::int64_t rest = raw % kScale;
    if (mode == 0) {
        // truncation: nothing to add
    } else if (mode == 2) {
        if (rest > 0) {
            ++yen;
        } else if (rest < 0) {
            --yen;
        }
    } else if (rest >= kScale / 2) {
        ++yen;
    } else if (rest <= -kScale / 2) {
        --yen;
    }
    std::int64_t result = 0;
    // Rounding away from zero near the int64 limit can leave yen whose raw form no longer fits.
    if (__builtin_mul_overflow(yen, kScale, &result)) {
        throw std::overflow_error("money amount out of range");
    }
    return Money::fromTenThousandths(result);
}

long double RoundUpDigits(std::uint16_t n, long double value) {
    const long double s = scaleOf(n);
    // With n = 4, s is 1000: 0.1031 gives y 103.1, then trunc(103.099999) + 1 = 104, returned as
    // 0.104; a y just above 103 stays 103.
    long double y = value * s;
    if (y > 0) {
        y = std::trunc(y - kTolerance) + 1;
    } else if (y < 0) {
        y = std::trunc(y - kTolerance);
    }
    return y / s;
}

long double RoundDownDigits(std::uint16_t n, long double value) {
    const long double s = scaleOf(n);
    long double y = value * s;
    if (y > 0) {
        y = std::trunc(y + kTolerance);
    } else if (y < 0) {
        // y -2.3 gives trunc(-2.299999) - 1 = -3.
        y = std::trunc(y + kTolerance) - 1;
    }
    return y / s;
}

std::int32_t RoundHalfEven(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    double whole = std::floor(value);
    const double fraction = value - whole;
    // 2.5 stays 2 because 2 is even, while 3.5 becomes 4.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
        whole += 1.0;
    }
    if (whole < std::numeric_limits<std::int32_t>::min() ||
        whole > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(whole);
}

}  // namespace rendo
