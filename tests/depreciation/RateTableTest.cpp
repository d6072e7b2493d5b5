#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "depreciation/RateTable.h"

namespace rendo {
namespace {

const RateTable& table250() {
    return RateTable::forVariant(RateTable::Variant::Declining250);
}
const RateTable& table200() {
    return RateTable::forVariant(RateTable::Variant::Declining200);
}

long thousandths(double rate) {
    return std::lround(rate * 1000);
}

// The straight-line and declining-balance columns follow from the statutory
// formulas, so a slip in copying the table shows here: straight-line 1/n
// rounded up to three decimals; declining balance 2.5/n (250 %) and 2/n
// (200 %) rounded half up to three decimals, the 250 % rate of life 2 capped
// at 1.000.
TEST(RateTable, RatesFollowTheStatutoryFormulas) {
    for (long n = 2; n <= RateTable::kMaxLife; ++n) {
        SCOPED_TRACE("life " + std::to_string(n));
        const long straight = (1000 + n - 1) / n;
        const long declining250 = std::min(1000L, (5000 + n) / (2 * n));
        const long declining200 = (4000 + n) / (2 * n);
        const int life = static_cast<int>(n);
        EXPECT_EQ(thousandths(table250().straightLine(life)), straight);
        EXPECT_EQ(thousandths(table250().declining(life)), declining250);
        EXPECT_EQ(thousandths(table200().declining(life)), declining200);
        // The variants share every other column.
        EXPECT_EQ(table200().straightLine(life), table250().straightLine(life));
        EXPECT_EQ(table200().oldStraightLine(life), table250().oldStraightLine(life));
        EXPECT_EQ(table200().oldDeclining(life), table250().oldDeclining(life));
    }
}

TEST(RateTable, LivesOutsideTheTableHaveNoRate) {
    for (const RateTable* table : {&table250(), &table200()}) {
        for (int life : {-1, 0, 1, 101, 1000}) {
            SCOPED_TRACE(life);
            EXPECT_EQ(table->straightLine(life), 0.0);
            EXPECT_EQ(table->declining(life), 0.0);
            EXPECT_EQ(table->revised(life), 0.0);
            EXPECT_EQ(table->guarantee(life), 0.0);
            EXPECT_EQ(table->oldStraightLine(life), 0.0);
            EXPECT_EQ(table->oldDeclining(life), 0.0);
        }
    }
    // Spot checks of the columns no formula covers, one per variant.
    EXPECT_EQ(table250().revised(10), 0.334);
    EXPECT_EQ(table250().guarantee(10), 0.04448);
    EXPECT_EQ(table200().revised(10), 0.25);
    EXPECT_EQ(table200().guarantee(10), 0.06552);
    EXPECT_EQ(table250().oldStraightLine(6), 0.166);
    EXPECT_EQ(table250().oldDeclining(10), 0.206);
}

}  // namespace
}  // namespace rendo
