#pragma once

#include <compare>
#include <cstdint>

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

    constexpr Money operator-() const { return Money(-m_raw); }
    constexpr Money& operator+=(Money other) {
        m_raw += other.m_raw;
        return *this;
    }
    constexpr Money& operator-=(Money other) {
        m_raw -= other.m_raw;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return Money(a.m_raw + b.m_raw); }
    friend constexpr Money operator-(Money a, Money b) { return Money(a.m_raw - b.m_raw); }
    friend constexpr auto operator<=>(Money a, Money b) = default;
    friend constexpr bool operator==(Money a, Money b) = default;

private:
    constexpr explicit Money(std::int64_t raw) : m_raw(raw) {}

    std::int64_t m_raw = 0;
};

}  // namespace rendo
