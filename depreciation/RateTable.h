#pragma once

#include <cstdint>

namespace rendo {

// The statutory depreciation rates by useful life (0..100 years). The table
// comes in two variants that differ only in the declining-balance columns: the
// 250 % rules for assets acquired from 2007-04-01 and the 200 % rules for
// assets acquired from 2012-04-01. The straight-line and the old (pre-2007)
// columns are the same in both. Every lookup beyond the table (a life above
// 100 or below 0) gives 0.
class RateTable {
public:
    enum class Variant : std::uint8_t { Declining250, Declining200 };

    static const RateTable& forVariant(Variant variant);

    Variant variant() const { return m_variant; }

    double straightLine(int life) const;     // current straight-line rate
    double declining(int life) const;        // declining-balance rate of the variant
    double revised(int life) const;          // revised rate of the variant
    double guarantee(int life) const;        // guarantee ratio of the variant
    double oldStraightLine(int life) const;  // straight-line rate before 2007-04-01
    double oldDeclining(int life) const;     // declining-balance rate before 2007-04-01

    static constexpr int kMaxLife = 100;

private:
    explicit RateTable(Variant variant) : m_variant(variant) {}

    Variant m_variant;
};

}  // namespace rendo
