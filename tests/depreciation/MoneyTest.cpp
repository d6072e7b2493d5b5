/*
 * These tests check Money, a fixed-point amount kept as a 64-bit count of ten-thousandths of a
 * yen, and the rounding helpers built on it. RoundCurrency turns an amount into whole yen by a
 * mode number. fromExtended converts a long double yen figure, rounding ties to even at the fourth
 * decimal. Sums, differences and negation throw instead of wrapping. The digit rounders forgive an
 * error of one millionth of the rounding place, and RoundHalfEven gives 0 for any value an int32
 * cannot hold.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "depreciation/Money.h"
#include "depreciation/Rounding.h"

namespace rendo {
namespace {

// The argument counts ten-thousandths, so 15000 is 1.5 yen and 1 is 0.0001 yen.
Money raw(std::int64_t tenThousandths) {
    return Money::fromTenThousandths(tenThousandths);
}

TEST(RoundCurrency, RoundsWholeYenByMode) {
    struct Row {
        const char* source;
        std::int64_t amount;  // ten-thousandths
        std::int64_t mode0, mode1, mode2;
    };
    // Read from the rows: mode 0 truncates toward zero (1.5 gives 1), mode 1 rounds half away from
    // zero (1.5 gives 2), and mode 2 moves any fraction away from zero (0.0001 gives 1, -1.0001
    // gives -2).
    const Row rows[] = {
        {"1.5 yen", 15000, 1, 2, 2},
        {"1.4999 yen", 14999, 1, 1, 2},
        {"-1.5 yen: half away from zero", -15000, -1, -2, -2},
        {"-1.0001 yen: mode 2 away from zero", -10001, -1, -1, -2},
        {"-1.4999 yen", -14999, -1, -1, -2},
        {"3 yen exactly stays in every mode", 30000, 3, 3, 3},
        {"0.0001 yen", 1, 0, 0, 1},
        {"zero", 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(RoundCurrency(0, raw(row.amount)), Money::fromYen(row.mode0));
        EXPECT_EQ(RoundCurrency(1, raw(row.amount)), Money::fromYen(row.mode1));
        EXPECT_EQ(RoundCurrency(2, raw(row.amount)), Money::fromYen(row.mode2));
        // Every mode other than 0 and 2 rounds half away from zero.
        EXPECT_EQ(RoundCurrency(7, raw(row.amount)), Money::fromYen(row.mode1));
    }
    // The largest amount truncates; rounding it up has no whole-yen form.
    const Money largest = raw(std::numeric_limits<std::int64_t>::max());
    // The int64 maximum is 922,337,203,685,477.5807 yen; truncating drops the .5807.
    EXPECT_EQ(RoundCurrency(0, largest), Money::fromYen(922337203685477));
    // Rounding half up would need 922,337,203,685,478 yen, which is beyond the int64 range once
    // counted in ten-thousandths.
    EXPECT_THROW(RoundCurrency(1, largest), std::overflow_error);
}

TEST(Money, ProductsRoundToTenThousandthsTiesToEven) {
    struct Row {
        const char* source;
        long double yen;
        std::int64_t expected;  // ten-thousandths
    };
    // 133,484 × 0.334 = 44,583.656 yen, which is 445,836,560 ten-thousandths. 0.00015 yen is 1.5
    // ten-thousandths and goes to the even 2.
    const Row rows[] = {
        {"44,583.656 = 133,484 x 0.334", Money::fromYen(133484).toExtended() * 0.334L, 445836560},
        {"tie below: 0.00005 yen goes to the even 0", 0.00005L, 0},
        {"tie: 0.00015 yen goes to the even 2", 0.00015L, 2},
        {"tie: 0.00025 yen goes to the even 2", 0.00025L, 2},
        {"negative tie: -0.00015 yen goes to the even -2", -0.00015L, -2},
        {"333.333 = 1,001 x 33.3 / 100",
         Money::fromYen(1001).toExtended() * raw(333000).toExtended() / 100, 3333330},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(Money::fromExtended(row.yen).raw(), row.expected);
    }
    // 1e16 yen is far beyond the largest amount of about 9.22e14 yen, and NaN is rejected with the
    // same overflow_error.
    EXPECT_THROW(Money::fromExtended(1e16L), std::overflow_error);
    EXPECT_THROW(Money::fromExtended(std::numeric_limits<long double>::quiet_NaN()),
                 std::overflow_error);
}

// The ledger's NUMERIC(18,4) holds amounts up to 922,337,203,685,477.5807
// yen: a cost near that limit added to anything must fail, never wrap round
// into a negative figure that the file would carry.
TEST(Money, SumsAndDifferencesBeyondTheRangeThrowInsteadOfWrapping) {
    const Money top = Money::fromTenThousandths(std::numeric_limits<std::int64_t>::max());
    const Money bottom = Money::fromTenThousandths(std::numeric_limits<std::int64_t>::min());
    const Money cost = Money::fromYen(922337203685477);
    const Money oneYen = Money::fromYen(1);
    EXPECT_THROW(cost + oneYen, std::overflow_error);
    EXPECT_THROW(top + Money::fromTenThousandths(1), std::overflow_error);
    EXPECT_THROW(bottom - Money::fromTenThousandths(1), std::overflow_error);
    EXPECT_THROW(-bottom, std::overflow_error);
    // Compound assignment must leave its left side untouched when it throws, so a running total
    // stays usable after a failed addition.
    Money total = cost;
    EXPECT_THROW(total += oneYen, std::overflow_error);
    EXPECT_EQ(total, cost) << "a failed sum leaves the total as it was";
    total -= oneYen;
    EXPECT_EQ(total + oneYen, cost) << "within the range, exact";
}

TEST(RoundDigits, RoundsRatesWithAMillionthTolerance) {
    struct Row {
        const char* source;
        bool up;
        std::uint16_t n;
        long double value;
        long double expected;
    };
    // Read from the rows, RoundUpDigits moves upward, so negatives go toward zero, and
    // RoundDownDigits moves downward, so -2.5 goes to -3. A value within a millionth of the
    // rounding place counts as lying on it.
    const Row rows[] = {
        {"0.103 stays 0.103 although binary holds it a hair above", true, 4, 0.103L, 0.103L},
        {"0.0974166 rounds up to 0.098", true, 4, 0.0974166L, 0.098L},
        {"6/12 of 0.1 is 0.05", true, 4, 6.0L / 12 * 0.1L, 0.05L},
        {"negative value is cut toward zero", true, 4, -0.0974166L, -0.097L},
        {"zero stays", true, 4, 0.0L, 0.0L},
        {"59.9999999 counts as 60", false, 1, 59.9999999L, 60.0L},
        {"10 x 12 / 9 = 13.33 goes down to 13", false, 1, 10.0L * 12 / 9, 13.0L},
        {"negative value goes one further down", false, 1, -2.5L, -3.0L},
        {"negative whole value stays", false, 1, -2.0L, -2.0L},
        // The tolerance is one millionth of the rounding place, no more and no less.
        {"half a millionth above a unit stays there", true, 4, 0.1030000005L, 0.103L},
        {"two millionths above a unit round up", true, 4, 0.103000002L, 0.104L},
        {"half a millionth below a unit counts as the unit", false, 1, 59.9999995L, 60.0L},
        {"two millionths below a unit go down", false, 1, 59.999998L, 59.0L},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        const long double got =
            row.up ? RoundUpDigits(row.n, row.value) : RoundDownDigits(row.n, row.value);
        // Both sides go through double with a 1e-12 margin, since decimal rates such as 0.103 have
        // no exact binary form.
        EXPECT_NEAR(static_cast<double>(got), static_cast<double>(row.expected), 1e-12);
    }
}

TEST(RoundHalfEven, TiesGoToTheEvenNeighbourAndFailuresToZero) {
    struct Row {
        double value;
        std::int32_t expected;
    };
    // Ties go to the even neighbour (0.5 gives 0, 2.5 gives 2). Values an int32 cannot hold, such
    // as ±3e9, and NaN and infinity all give 0.
    const Row rows[] = {{0.5, 0},
                        {1.5, 2},
                        {2.5, 2},
                        {-2.5, -2},
                        {2.4999, 2},
                        {20.0, 20},
                        {3e9, 0},
                        {-3e9, 0},
                        {std::numeric_limits<double>::quiet_NaN(), 0},
                        {std::numeric_limits<double>::infinity(), 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(RoundHalfEven(row.value), row.expected);
    }
}

}  // namespace
}  // namespace rendo
