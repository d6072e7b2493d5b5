/*
 * Checks DateToWareki and HasEraYear against the built-in era table. SetUp installs the eras and
 * TearDown empties the shared GengoTable, so a test that rewrites or clears the table leaves
 * nothing behind for the next one. The table-driven cases cover era boundaries, dates before the
 * first era and the unset date. They also check that month and day pass through unchanged and that
 * the returned value is the day. The remaining cases use an empty table, or a table whose first
 * entry has no name, and expect the Gregorian year back.
 */
#include <gtest/gtest.h>

#include <string>

#include "depreciation/Wareki.h"

namespace rendo {
namespace {

using namespace std::chrono_literals;

class WarekiTest : public ::testing::Test {
protected:
    void SetUp() override { InstallBuiltInEras(); }
    void TearDown() override { GengoTable().clear(); }
};

TEST_F(WarekiTest, BuiltInErasGiveEraAndYear) {
    struct Row {
        const char* source;
        Date date;
        const char* era;
        const char* sign;
        int year;
    };
    // The expected years follow year − YearOffset + 1, e.g. 2024 − 2019 + 1 = 6 for 令和6. An era
    // starts on its start date, not on 1 January: 1989-01-07 is still 昭和64 and 1989-01-08 is 平成1.
    const Row rows[] = {
        {"last day of Showa", 1989y / 1 / 7, "昭和", "S", 64},
        {"first day of Heisei", 1989y / 1 / 8, "平成", "H", 1},
        {"first day of Showa", 1926y / 12 / 25, "昭和", "S", 1},
        {"last day of Heisei", 2019y / 4 / 30, "平成", "H", 31},
        {"first day of Reiwa", 2019y / 5 / 1, "令和", "R", 1},
        {"Reiwa 6", 2024y / 3 / 31, "令和", "R", 6},
        {"Taisho", 1912y / 7 / 30, "大正", "T", 1},
        {"Meiji date before day 0 of the day count", 1890y / 1 / 1, "明治", "M", 23},
        {"before Meiji's first day keeps Meiji", 1868y / 1 / 1, "明治", "M", 1},
        {"a year before Meiji is Meiji 0", 1867y / 6 / 1, "明治", "M", 0},
        // Counted back from 明治, the year would be -1, wrapped into 65535 (明治65535年);
        // year 1 of the calendar gave 明治63670年.
        {"two years before Meiji: no era, the Gregorian year", 1866y / 6 / 1, "", "", 1866},
        {"year 1: no era, the Gregorian year", 1y / 4 / 1, "", "", 1},
        {"not set: Gregorian year, no era", kNoDate, "", "", 1899},
    };
    for (const Row& row : rows) {
        // Labels any failure with the row's source, so a failing row among the thirteen can be
        // identified.
        SCOPED_TRACE(row.source);
        TWarekiRec wareki;
        // The function fills wareki and returns the day of month; the last check ties that return
        // value to wareki.Day.
        const int day = DateToWareki(row.date, wareki);
        EXPECT_EQ(wareki.EraName, row.era);
        EXPECT_EQ(wareki.EraSign, row.sign);
        EXPECT_EQ(wareki.Year, row.year);
        // For kNoDate the expected month and day are read from kNoDate itself, so the unset date
        // passes its month and day through while its year is 1899.
        EXPECT_EQ(wareki.Month, static_cast<unsigned>(row.date.month()));
        EXPECT_EQ(wareki.Day, static_cast<unsigned>(row.date.day()));
        EXPECT_EQ(day, wareki.Day);
    }
    // The table runs from the newest era to the oldest: front is 令和 with offset 2019 and back is
    // 明治 with 1868.
    EXPECT_EQ(GengoTable().front().YearOffset, 2019);
    EXPECT_EQ(GengoTable().back().YearOffset, 1868);
}

// A date the program can show in era form: set, with an era and a year from 1.
TEST_F(WarekiTest, OnlyADateWithAnEraYearHasOne) {
    struct Row {
        const char* what;
        Date date;
        bool hasEraYear;
    } const rows[] = {
        {"令和 6", 2024y / 1 / 1, true},
        {"the first day of 明治", 1868y / 9 / 8, true},
        {"明治 1 before its first day", 1868y / 1 / 1, true},
        {"明治 0", 1867y / 12 / 31, false},
        {"year 1", 1y / 1 / 1, false},
        {"not set", kNoDate, false},
    };
    // The cut is by year, not by start date: 1868-01-01 precedes 明治's first day 1868-09-08 yet
    // counts as 明治1, while 1867-12-31 gives year 0 and so has no era year.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(HasEraYear(row.date), row.hasEraYear);
    }
    // Clearing the table here does not reach later tests, because SetUp installs the eras again
    // each time.
    GengoTable().clear();
    EXPECT_FALSE(HasEraYear(2024y / 1 / 1)) << "no era without a table";
}

TEST_F(WarekiTest, EmptyTableOrUnnamedFirstEraGivesGregorianYear) {
    TWarekiRec wareki;
    GengoTable().clear();
    // With no eras at all the result has no era name and the Gregorian year 2020.
    DateToWareki(2020y / 5 / 6, wareki);
    EXPECT_EQ(wareki.EraName, "");
    EXPECT_EQ(wareki.Year, 2020);

    // A loaded table stops at the first entry without a name.
    GengoTable() = {TGengoRec{"", "", 2019y / 5 / 1, 2019},
                    TGengoRec{"平成", "H", 1989y / 1 / 8, 1989}};
    // 2020-05-06 falls after the unnamed first entry's start, yet the result is the plain
    // Gregorian year, and the month is still filled in.
    DateToWareki(2020y / 5 / 6, wareki);
    EXPECT_EQ(wareki.EraName, "");
    EXPECT_EQ(wareki.Year, 2020);
    EXPECT_EQ(wareki.Month, 5);
}

}  // namespace
}  // namespace rendo
