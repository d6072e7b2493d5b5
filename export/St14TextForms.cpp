/*
 * Formats the depreciation schedule's figures as text. DecimalText rounds on the decimal digits of
 * the shortest fixed form that to_chars gives, so a binary representation error cannot move a
 * halfway case. The quantity, ratio and rate forms build on DecimalText, and the yen forms use
 * RoundCurrency. FixedWidth fits any text to a byte width in code page 932.
 */
#include "export/St14TextForms.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "depreciation/Rounding.h"
#include "platform/Cp932.h"

namespace rendo {

namespace {

constexpr int kHalfAwayFromZero = 1;

std::string padLeft(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

}  // namespace

std::string DecimalText(double value, int decimals) {
    if (!std::isfinite(value)) {
        throw std::invalid_argument("a figure of the schedule is not a finite number");
    }
    char buffer[512];
    // The magnitude is rounded and the sign is added at the end, which makes halfway cases go away
    // from zero.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    if (result.ec != std::errc()) {
        throw std::invalid_argument("a figure of the schedule cannot be written as text");
    }
    std::string digits(buffer, result.ptr);
    const std::size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);

    bool carry = false;
    const auto kept = static_cast<std::size_t>(decimals);
    if (fraction.size() > kept) {
        // Only the first dropped digit decides: with two decimals, 1.005 (shortest form "1.005")
        // gives "1.01", and 1.00499 gives "1.00".
        carry = fraction[kept] >= '5';
        fraction.resize(kept);
    }
    fraction.append(kept - fraction.size(), '0');

    std::string all = whole + fraction;
    // The carry runs right to left through whole and fraction digits. For 9.96 with one decimal,
    // "99" plus a carry becomes "00", then a leading 1 gives "100" and so "10.0".
    for (auto it = all.rbegin(); carry && it != all.rend(); ++it) {
        carry = *it == '9';
        *it = carry ? '0' : static_cast<char>(*it + 1);
    }
    if (carry) {
        all.insert(all.begin(), '1');
    }
    std::string text = all.substr(0, all.size() - kept);
    if (kept > 0) {
        text += '.' + all.substr(all.size() - kept);
    }
    // A result of all zeros gets no sign: -0.04 with one decimal gives "0.0", not "-0.0".
    if (value < 0 && all.find_first_not_of('0') != std::string::npos) {
        text.insert(text.begin(), '-');
    }
    return text;
}

std::string YenText(Money amount) {
    // RoundCurrency rounds in mode kHalfAwayFromZero, and the rounded raw value divided by kScale
    // gives the yen figure.
    return std::to_string(RoundCurrency(kHalfAwayFromZero, amount).raw() / Money::kScale);
}

std::string YenOrEmptyText(Money amount) {
    return RoundCurrency(kHalfAwayFromZero, amount).isZero() ? std::string() : YenText(amount);
}

std::string PositiveIntegerText(long long value) {
    return value > 0 ? std::to_string(value) : std::string();
}

std::string QuantityText(double quantity) {
    // Six is a minimum width, not a cut: 1234.5 gives "1234.50".
    return quantity > 0 ? padLeft(DecimalText(quantity, 2), 6) : std::string();
}

std::string RatioText(double ratio) {
    return ratio > 0 ? padLeft(DecimalText(ratio, 1), 3) : std::string();
}

std::string Rate5Text(double rate) {
    // Unlike the forms above, this one also cuts: 33.333 stays "33.333" and is cut to "33.33",
    // while 0.25 gives "0.250".
    return FixedWidth(DecimalText(rate, 3), 5);
}

std::string FixedWidth(std::string_view text, std::size_t width) {
    std::string fitted = platform::cp932Truncate(text, width);
    const std::size_t bytes = platform::cp932Length(fitted);
    // Pads by bytes, not characters, since a double-byte character takes two bytes in code page
    // 932.
    if (bytes < width) {
        fitted.append(width - bytes, ' ');
    }
    return fitted;
}

}  // namespace rendo
