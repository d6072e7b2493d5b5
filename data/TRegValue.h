#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "depreciation/Date.h"
#include "depreciation/Money.h"

namespace rendo {

// The registry tables keep every setting as text with a type word. The dataset's
// ACCREG knows six words; the installation's SYSREG knows five (no 実数) and
// compares 論理 without upper-casing, as the accounting product always has.
enum class TRegTable { AccReg, SysReg };

// The type words.
inline constexpr std::string_view kRegText = "文字";
inline constexpr std::string_view kRegBoolean = "論理";
inline constexpr std::string_view kRegDate = "日付";
inline constexpr std::string_view kRegInteger = "整数";
inline constexpr std::string_view kRegMoney = "金額";
inline constexpr std::string_view kRegReal = "実数";

// What a read of an unknown type word gives.
inline constexpr std::string_view kRegDataTypeError = "Data Type Error";

// One typed setting value: text, Boolean, date, integer, amount or real number.
// The accessors convert between kinds where the conversion is exact (an
// integer text to an integer, an integer to an amount); anything else throws
// std::invalid_argument, so that a wrong value is never written silently.
class TRegValue {
public:
    using Value = std::variant<std::string, bool, Date, std::int64_t, Money, double>;

    TRegValue() : m_value(std::string()) {}
    TRegValue(std::string text) : m_value(std::move(text)) {}
    TRegValue(const char* text) : m_value(std::string(text)) {}
    TRegValue(std::string_view text) : m_value(std::string(text)) {}
    TRegValue(bool flag) : m_value(flag) {}
    TRegValue(Date date) : m_value(date) {}
    TRegValue(int number) : m_value(std::int64_t{number}) {}
    TRegValue(std::int64_t number) : m_value(number) {}
    TRegValue(Money amount) : m_value(amount) {}
    TRegValue(double number) : m_value(number) {}

    const Value& value() const { return m_value; }
    bool operator==(const TRegValue& other) const = default;

    // The value in the stored text form of its own kind.
    std::string asString() const;
    bool asBool() const;
    Date asDate() const;
    std::int64_t asInt64() const;
    // Throws std::out_of_range for an integer outside int.
    int asInt() const;
    Money asMoney() const;
    double asDouble() const;

private:
    Value m_value;
};

// A stored text read as the type word wants it (not as the row's own type word
// says). An empty text counts as one blank; unreadable text gives the zero value
// of the kind; an unknown type word gives the text "Data Type Error".
TRegValue RegTextToValue(std::string_view typeWord, std::string_view text, TRegTable table);

// The text stored for a value under a type word; nullopt for a type word the
// table does not know (nothing is bound, so the stored text stays empty).
// Throws std::invalid_argument when the value cannot be taken as that kind.
std::optional<std::string> RegValueToText(std::string_view typeWord, const TRegValue& value,
                                          TRegTable table);

// The text forms shared by the registries and the dataset information file.
std::string RegDateText(Date date);  // "yyyy/mm/dd"; "" for the zero date
std::optional<Date> ParseRegDate(std::string_view text);
std::string RegMoneyText(Money amount);  // "-1234.5": plain, no trailing zeros
std::optional<Money> ParseRegMoney(std::string_view text);
std::string RegRealText(double number);  // shortest plain decimal that reads back
std::optional<double> ParseRegReal(std::string_view text);

}  // namespace rendo
