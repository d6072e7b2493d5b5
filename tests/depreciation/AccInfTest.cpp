/*
 * Checks that deriveAccPeriods fills the derived fields of a TACCINF from its stored year. Each
 * table row sets the closing day, the year's first and last days, the data start, zKISHU, zzKISHU
 * and KAISINO. It then derives and compares the slot, the last period, the two month counts and
 * the three-year block Years[0..2] with the expected values.
 */
#include <gtest/gtest.h>

#include <string>

#include "depreciation/TACCINF.h"

namespace rendo {
namespace {

using namespace std::chrono_literals;

TEST(AccInf, DerivesPeriodsAndTheThreeYearBlock) {
    // The earlier years are expected as ISO text so they compare directly with isoText of Years[1]
    // and Years[2]. kNoDate in zKishu and zzKishu means no earlier year is recorded, so those
    // years are counted back from the first day; in the third row the recorded dates take their
    // place.
    struct Row {
        const char* source;
        int closingDay;
        Date first, last, dataStart, zKishu, zzKishu;
        int kaisiNo;
        int slot, lastPeriod, kaisiMonths, kimatuMonths;
        const char* previous[2];
        const char* before[2];
    };
    // clang-format off
    const Row rows[] = {
        // source, closing day, first, last, data start, zKISHU, zzKISHU, KAISINO,
        // slot, last period, months to KAISI, months to KIMATU, previous year, year before
        {"calendar year, data from the fourth month, no earlier years recorded", 99,
         2020y / 1 / 1, 2020y / 12 / 31, 2020y / 4 / 1, kNoDate, kNoDate, 4,
         4, 15, 3, 11, {"2019-01-01", "2019-12-31"}, {"2018-01-01", "2018-12-31"}},
        {"year from 29 February: the years before start on the 28th", 99,
         2024y / 2 / 29, 2025y / 1 / 31, 2024y / 2 / 29, kNoDate, kNoDate, 1,
         0, 15, 0, 11, {"2023-02-28", "2024-02-28"}, {"2022-02-28", "2023-02-27"}},
        {"short first year (six months); recorded earlier years win", 99,
         2020y / 7 / 1, 2020y / 12 / 31, 2020y / 7 / 1, 2019y / 4 / 1, 2018y / 4 / 1, 1,
         0, 7, 0, 5, {"2019-04-01", "2020-06-30"}, {"2018-04-01", "2019-03-31"}},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Names the failing row by its description, since every row runs the same checks.
        SCOPED_TRACE(row.source);
        TACCINF a;
        a.SIME = row.closingDay;
        a.KISHU = row.first;
        a.KIMATU = row.last;
        a.KAISI = row.dataStart;
        a.zKISHU = row.zKishu;
        a.zzKISHU = row.zzKishu;
        a.KAISINO = row.kaisiNo;
        deriveAccPeriods(a);
        EXPECT_EQ(a.KaisiSlot, row.slot);
        EXPECT_EQ(a.KimatuPeriod, row.lastPeriod);
        EXPECT_EQ(a.KaisiMonths, row.kaisiMonths);
        EXPECT_EQ(a.KimatuMonths, row.kimatuMonths);
        EXPECT_EQ(isoText(a.Years[0].First), isoText(row.first));
        EXPECT_EQ(isoText(a.Years[0].DataStart), isoText(row.dataStart));
        EXPECT_EQ(isoText(a.Years[1].First), row.previous[0]);
        EXPECT_EQ(isoText(a.Years[1].Last), row.previous[1]);
        // In every row the previous year's DataStart is expected to be its first day; only
        // Years[0] takes the row's own data start.
        EXPECT_EQ(isoText(a.Years[1].DataStart), row.previous[0]);
        EXPECT_EQ(isoText(a.Years[2].First), row.before[0]);
        EXPECT_EQ(isoText(a.Years[2].Last), row.before[1]);
    }
}

}  // namespace
}  // namespace rendo
