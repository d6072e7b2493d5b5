#pragma once

#include <compare>
#include <cstdint>
#include <stdexcept>

namespace rendo {

// An amount of money as the accounting data stores it: a whole number of
// ten-thousandths of a yen. Amounts are added and compared exactly; a product
// with rates or month fractions goes through extended precision and comes back
// with `fromExtended`, and whole yen come only from `RoundCurrency`.
class Money {
public:
    static constexpr std::int64_t kScale = 10000;  // ten-thousandths per yen

    constexpr Money() = default;

    static constexpr Money fromTenThousandths(std::int64_t raw) { return Money(raw); }
    static constexpr Money fromYen(std::int64_t yen) { return Money(yen * kScale); }
    // Converts an amount in yen that was computed in extended precision (x86
    // 80-bit long double, 64-bit mantissa): the value times 10000 rounded to
    // the nearest integer, ties to even. Throws std::overflow_error for a value
    // that is not finite or does not fit.
    static Money fromExtended(long double yen);

    constexpr std::int64_t raw() const { return m_raw; }
    // The amount in yen for products in extended precision.
    long double toExtended() const { return static_cast<long double>(m_raw) / kScale; }
    // The amount in yen as a double (display and the double-typed fields).
    double toDouble() const { return static_cast<double>(toExtended()); }
    constexpr bool isZero() const { return m_raw == 0; }

    // Sums and differences are exact or throw std::overflow_error: an amount
    // beyond the 64-bit range (a cost near the ledger column's limit added to
    // another) must never wrap round into a wrong figure.
    constexpr Money operator-() const { return Money() - *this; }
    constexpr Money& operator+=(Money other) { return *this = *this + other; }
    constexpr Money& operator-=(Money other) { return *this = *this - other; }
    friend constexpr Money operator+(Money a, Money b) {
        std::int64_t sum = 0;
        if (__builtin_add_overflow(a.m_raw, b.m_raw, &sum)) {
            throw std::overflow_error("money amount out of range");
        }
        return Money(sum);
    }
    friend constexpr Money operator-(Money a, Money b) {
        std::int64_t difference = 0;
        if (__builtin_sub_overflow(a.m_raw, b.m_raw, &difference)) {
            throw std::overflow_error("money amount out of range");
        }
        return Money(difference);
    }
    friend constexpr auto operator<=>(Money a, Money b) = default;
    friend constexpr bool operator==(Money a, Money b) = default;

private:
    constexpr explicit Money(std::int64_t raw) : m_raw(raw) {}

    std::int64_t m_raw = 0;
};

}  // namespace rendo
