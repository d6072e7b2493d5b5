#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "depreciation/Money.h"

// The text forms in which the depreciation schedule carries its figures.
// Numbers are plain decimal text without grouping separators.
namespace rendo {

// `value` with exactly `decimals` decimals; a value halfway between two
// results goes away from zero, judged on its shortest decimal form (0.1235
// gives "0.124" with three decimals), as the ledger's figures are written.
std::string DecimalText(double value, int decimals);

// The amount in whole yen, half away from zero: "1234567", "-5", "0".
std::string YenText(Money amount);
// As YenText, but an amount that rounds to zero gives an empty text.
std::string YenOrEmptyText(Money amount);
// Decimal digits when the value is above 0, else an empty text.
std::string PositiveIntegerText(long long value);
// Quantity: two decimals right-aligned to six characters ("  1.00"); empty
// unless above 0.
std::string QuantityText(double quantity);
// Business-use ratio in percent with one decimal ("100.0", "50.0"); empty
// unless above 0.
std::string RatioText(double ratio);
// A rate with three decimals, fitted to five bytes ("0.250", "33.33").
std::string Rate5Text(double rate);
// `text` cut or padded with blanks to `width` bytes of its code page 932
// form; a double-byte character that the cut would halve becomes a blank.
std::string FixedWidth(std::string_view text, std::size_t width);

}  // namespace rendo
