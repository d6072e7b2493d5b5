#pragma once

#include <cstdint>

#include "depreciation/Money.h"

// Rounding of the dataset's amounts and rates. Money is rounded exactly on
// its integer form; rates are rounded in extended precision (x86 80-bit long
// double, 64-bit mantissa) with a tolerance of one millionth, so that a rate
// such as 0.103 that binary fractions cannot hold exactly is not pushed to the
// next digit.
namespace rendo {

// To whole yen by the dataset's rounding mode (SDAI_HASUU1..3): 0 truncates
// toward zero, 2 goes away from zero whenever a fraction remains, any other
// mode rounds half away from zero. Throws std::overflow_error when the
// rounded amount does not fit.
Money RoundCurrency(int mode, Money amount);

// Rounds up (away from zero for positive values) at decimal place n - 1: with
// n = 4 to three decimals. A value within one millionth (in units of that
// place) above a whole unit stays there. A negative value is cut toward zero.
long double RoundUpDigits(std::uint16_t n, long double value);

// Rounds down at decimal place n - 1: with n = 1 to the whole part. A value
// within one millionth below a whole unit counts as that unit. A negative
// value goes one unit further down.
long double RoundDownDigits(std::uint16_t n, long double value);

// Nearest integer, ties to the even neighbour; 0 for a value that is not
// finite or does not fit into 32 bits.
std::int32_t RoundHalfEven(double value);

}  // namespace rendo
