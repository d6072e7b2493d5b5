/*
 * Converts settings between the text a settings table stores and typed TRegValue values, in both
 * directions. Each type word has one text form: dates as zero-padded year/month/day, booleans as
 * TRUE/FALSE, amounts with up to four decimals and no trailing zeros, and reals in fixed notation.
 * RegTextToValue reads leniently and turns unreadable text into a default value. The accessors
 * that RegValueToText uses throw std::invalid_argument for a value they cannot convert. The real
 * type word is accepted only for the AccReg table.
 */
#include "data/TRegValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "platform/StringUtil.h"

namespace rendo {

using platform::parseInteger;
using platform::toUpperAscii;
using platform::trim;

namespace {

// The real type counts only in AccReg; for any other table it is handled like an unknown word.
bool knownTo(std::string_view typeWord, TRegTable table) {
    return typeWord == kRegText || typeWord == kRegBoolean || typeWord == kRegDate ||
           typeWord == kRegInteger || typeWord == kRegMoney ||
           (typeWord == kRegReal && table == TRegTable::AccReg);
}

// The message shows the value in its stored text form through asString.
[[noreturn]] void notConvertible(const TRegValue& value, std::string_view kind) {
    throw std::invalid_argument("the setting value \"" + value.asString() +
                                "\" cannot be taken as " + std::string(kind));
}

}  // namespace

std::string RegDateText(Date date) {
    // An unset date writes as empty text, which asDate reads back as kNoDate.
    if (!isDateSet(date)) {
        return {};
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d/%02u/%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

std::optional<Date> ParseRegDate(std::string_view text) {
    const std::vector<std::string> parts = platform::split(trim(text), '/');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const auto y = parseInteger(parts[0]);
    const auto m = parseInteger(parts[1]);
    const auto d = parseInteger(parts[2]);
    // The coarse range checks come first, so the casts below never receive out-of-range numbers.
    if (!y || !m || !d || *y < 1 || *y > 9999 || *m < 1 || *m > 12 || *d < 1 || *d > 31) {
        return std::nullopt;
    }
    const Date date{std::chrono::year{static_cast<int>(*y)},
                    std::chrono::month{static_cast<unsigned>(*m)},
                    std::chrono::day{static_cast<unsigned>(*d)}};
    // ok() rejects days past the month's end, such as day 31 of month 4 or day 29 of month 2 in a
    // non-leap year.
    if (!date.ok()) {
        return std::nullopt;
    }
    return date;
}

std::string RegMoneyText(Money amount) {
    const std::int64_t raw = amount.raw();
    // The magnitude as unsigned, so that the most negative amount has one too.
    const std::uint64_t magnitude = raw < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(raw)
                                            : static_cast<std::uint64_t>(raw);
    std::string text = (raw < 0 ? "-" : "") + std::to_string(magnitude / Money::kScale);
    std::uint64_t fraction = magnitude % Money::kScale;
    // A zero fraction writes no point; otherwise the fraction is padded to four digits and its
    // trailing zeros are dropped, so a fraction of 500 gives .05.
    if (fraction != 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04llu", static_cast<unsigned long long>(fraction));
        std::string decimals(digits);
        while (decimals.back() == '0') {
            decimals.pop_back();
        }
        text += "." + decimals;
    }
    return text;
}

std::optional<Money> ParseRegMoney(std::string_view input) {
    std::string text = trim(input);
    bool negative = false;
    // Only one leading sign is taken; a space after it fails the digit check below.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.erase(0, 1);
    }
    const auto point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string decimals = point == std::string::npos ? "" : text.substr(point + 1);
    const auto allDigits = [](const std::string& s) {
        return s.find_first_not_of("0123456789") == std::string::npos;
    };
    // Either side of the point may be empty, so .5 and 5. both read, but a lone sign or point does
    // not; a second point lands in decimals and fails.
    if ((whole.empty() && decimals.empty()) || !allDigits(whole) || !allDigits(decimals)) {
        return std::nullopt;
    }
    // Ten-thousandths, digit by digit; an amount beyond the range is unreadable.
    std::int64_t raw = 0;
    // Appends one decimal digit to raw and returns false when either step overflows int64.
    const auto push = [&raw](int digit) {
        return !__builtin_mul_overflow(raw, 10, &raw) && !__builtin_add_overflow(raw, digit, &raw);
    };
    for (const char c : whole) {
        if (!push(c - '0')) {
            return std::nullopt;
        }
    }
    // Exactly four fractional digits are pushed, padded with zeros: 1.5 gives raw 15000.
    for (std::size_t i = 0; i < 4; ++i) {
        if (!push(i < decimals.size() ? decimals[i] - '0' : 0)) {
            return std::nullopt;
        }
    }
    // Digits beyond the fourth round half away from zero, as amounts do.
    if (decimals.size() > 4 && decimals[4] >= '5' && __builtin_add_overflow(raw, 1, &raw)) {
        return std::nullopt;
    }
    // Raw is never negative and never above the int64 maximum, so negating it cannot overflow;
    // -1.23456 rounds to 12346 and returns -12346.
    return Money::fromTenThousandths(negative ? -raw : raw);
}

std::string RegRealText(double number) {
    // This buffer holds the fixed form of any finite double. Without a precision, to_chars writes
    // the shortest text that reads back to the same number.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::optional<double> ParseRegReal(std::string_view input) {
    const std::string text = trim(input);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes no leading plus, so it is skipped here; a lone plus leaves nothing and
    // fails.
    if (first != last && *first == '+') {
        ++first;
    }
    double number = 0;
    const auto result = std::from_chars(first, last, number, std::chars_format::general);
    // The whole trimmed text must be consumed, and infinities, NaN and out-of-range numbers are
    // refused.
    if (first == last || result.ec != std::errc() || result.ptr != last || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

std::string TRegValue::asString() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                // These are the words asBool and RegTextToValue recognise, so a boolean
                // round-trips through its text.
                return v ? "TRUE" : "FALSE";
            } else if constexpr (std::is_same_v<T, Date>) {
                return RegDateText(v);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, Money>) {
                return RegMoneyText(v);
            } else {
                return RegRealText(v);
            }
        },
        m_value);
}

bool TRegValue::asBool() const {
    if (const bool* flag = std::get_if<bool>(&m_value)) {
        return *flag;
    }
    if (const std::string* text = std::get_if<std::string>(&m_value)) {
        // Text counts only when, trimmed and upper-cased, it is exactly TRUE or FALSE. Dates,
        // amounts and reals always throw.
        const std::string upper = toUpperAscii(trim(*text));
        if (upper == "TRUE" || upper == "FALSE") {
            return upper == "TRUE";
        }
    }
    if (const std::int64_t* number = std::get_if<std::int64_t>(&m_value)) {
        return *number != 0;
    }
    notConvertible(*this, kRegBoolean);
}

Date TRegValue::asDate() const {
    if (const Date* date = std::get_if<Date>(&m_value)) {
        return *date;
    }
    if (const std::string* text = std::get_if<std::string>(&m_value)) {
        // Blank text means no date rather than an error, matching how RegDateText writes an unset
        // date.
        if (trim(*text).empty()) {
            return kNoDate;
        }
        if (const auto date = ParseRegDate(*text)) {
            return *date;
        }
    }
    notConvertible(*this, kRegDate);
}

std::int64_t TRegValue::asInt64() const {
    if (const std::int64_t* number = std::get_if<std::int64_t>(&m_value)) {
        return *number;
    }
    // A boolean reads as 1 or 0; dates, amounts and reals throw.
    if (const bool* flag = std::get_if<bool>(&m_value)) {
        return *flag ? 1 : 0;
    }
    if (const std::string* text = std::get_if<std::string>(&m_value)) {
        if (const auto number = parseInteger(*text)) {
            return *number;
        }
    }
    notConvertible(*this, kRegInteger);
}

int TRegValue::asInt() const {
    const std::int64_t number = asInt64();
    // This narrows with a range check instead of truncating: a stored 3000000000 throws
    // std::out_of_range.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        throw std::out_of_range("the setting value " + std::to_string(number) +
                                " does not fit an integer");
    }
    return static_cast<int>(number);
}

Money TRegValue::asMoney() const {
    if (const Money* amount = std::get_if<Money>(&m_value)) {
        return *amount;
    }
    if (const std::int64_t* number = std::get_if<std::int64_t>(&m_value)) {
        // A plain integer is taken as a whole amount through fromYen, not as ten-thousandths.
        return Money::fromYen(*number);
    }
    if (const std::string* text = std::get_if<std::string>(&m_value)) {
        if (const auto amount = ParseRegMoney(*text)) {
            return *amount;
        }
    }
    notConvertible(*this, kRegMoney);
}

double TRegValue::asDouble() const {
    if (const double* number = std::get_if<double>(&m_value)) {
        return *number;
    }
    if (const std::int64_t* number = std::get_if<std::int64_t>(&m_value)) {
        return static_cast<double>(*number);
    }
    if (const Money* amount = std::get_if<Money>(&m_value)) {
        return amount->toDouble();
    }
    if (const std::string* text = std::get_if<std::string>(&m_value)) {
        if (const auto number = ParseRegReal(*text)) {
            return *number;
        }
    }
    notConvertible(*this, kRegReal);
}

TRegValue RegTextToValue(std::string_view typeWord, std::string_view stored, TRegTable table) {
    // An unknown type word, or a real outside AccReg, yields a text value carrying
    // kRegDataTypeError instead of throwing.
    if (!knownTo(typeWord, table)) {
        return TRegValue(std::string(kRegDataTypeError));
    }
    // An empty stored text becomes one space: the text type reads a single space, and every
    // parsing type falls back to its default.
    const std::string text = stored.empty() ? std::string(" ") : std::string(stored);
    if (typeWord == kRegText) {
        return TRegValue(text);
    }
    if (typeWord == kRegBoolean) {
        // Only AccReg compares case-insensitively. Elsewhere only the exact word TRUE is true, so
        // true or a padded TRUE reads false.
        return TRegValue((table == TRegTable::AccReg ? toUpperAscii(text) : text) == "TRUE");
    }
    if (typeWord == kRegDate) {
        return TRegValue(ParseRegDate(text).value_or(kNoDate));
    }
    if (typeWord == kRegInteger) {
        // A stored text that is no integer, or one too large for one, reads as
        // 0: one odd setting must not make a dataset unusable.
        const std::int64_t number = parseInteger(text).value_or(0);
        const bool fits =
            number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
        // Numbers outside int range also read as 0, so calling asInt on the result never throws.
        return TRegValue(fits ? number : std::int64_t{0});
    }
    if (typeWord == kRegMoney) {
        return TRegValue(ParseRegMoney(text).value_or(Money()));
    }
    return TRegValue(ParseRegReal(text).value_or(0.0));
}

std::optional<std::string> RegValueToText(std::string_view typeWord, const TRegValue& value,
                                          TRegTable table) {
    // An unknown word gives no text. A known word whose value cannot be converted throws
    // std::invalid_argument from the accessor.
    if (!knownTo(typeWord, table)) {
        return std::nullopt;
    }
    if (typeWord == kRegText) {
        return value.asString();
    }
    if (typeWord == kRegBoolean) {
        return value.asBool() ? "TRUE" : "FALSE";
    }
    if (typeWord == kRegDate) {
        return RegDateText(value.asDate());
    }
    if (typeWord == kRegInteger) {
        // asInt64 writes an integer beyond int range as is, though RegTextToValue reads that text
        // back as 0.
        return std::to_string(value.asInt64());
    }
    if (typeWord == kRegMoney) {
        return RegMoneyText(value.asMoney());
    }
    return RegRealText(value.asDouble());
}

}  // namespace rendo
