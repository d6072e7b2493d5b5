/*
 * Checks the calendar helpers of the depreciation code against tables of inputs and expected
 * results: serial day counts to and from dates, month steps that clamp the day, the end of an
 * accounting month for a closing day, month counts within a fiscal year, and the placing of dates
 * and month indexes among the sixteen periods of a year. Dates are compared as ISO text so that a
 * failure prints readable dates.
 */
#include <gtest/gtest.h>

#include <string>

#include "depreciation/Calendar.h"

namespace rendo {
namespace {

using namespace std::chrono_literals;

std::string text(Date date) {
    return isoText(date);
}

TEST(DateSerial, ConvertsDayCountsAtTheEdges) {
    struct Row {
        double serial;
        Date date;
    };
    // Serial 1 is 1899-12-31 and 2 is 1900-01-01, so 43831 lands on 2020-01-01. A fraction is
    // dropped toward day 0, so -1.25 becomes day -1, 1899-12-29, not day -2.
    const Row rows[] = {
        {0.0, kNoDate},  // day 0: "not set"
        {1.0, 1899y / 12 / 31},
        {2.0, 1900y / 1 / 1},
        {43831.75, 2020y / 1 / 1},  // time of day dropped
        {-1.25, 1899y / 12 / 29},   // toward day 0, as stored negative dates are
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.serial);
        EXPECT_EQ(text(dateFromSerial(row.serial)), text(row.date));
    }
    EXPECT_EQ(dateToSerial(2020y / 1 / 1), 43831.0);
    // Serial 0 gives kNoDate, which isDateSet reports as not set.
    EXPECT_FALSE(isDateSet(dateFromSerial(0)));
}

TEST(IncMonthClamped, ClampsTheDayToTheTargetMonth) {
    struct Row {
        int months;
        Date from;
        Date expected;
    };
    // The day is kept unless the target month is shorter: 31 January plus one month is 28 February
    // in 2019 and 29 February in 2020. Stepping -25 months from 2020-01-31 crosses two year
    // boundaries to 2017-12-31.
    const Row rows[] = {
        {1, 2019y / 1 / 31, 2019y / 2 / 28},    {1, 2020y / 1 / 31, 2020y / 2 / 29},
        {-1, 2020y / 3 / 31, 2020y / 2 / 29},   {-2, 2020y / 2 / 15, 2019y / 12 / 15},
        {-12, 2021y / 3 / 1, 2020y / 3 / 1},    {11, 2020y / 1 / 31, 2020y / 12 / 31},
        {1, 2100y / 1 / 29, 2100y / 2 / 28},  // 2100 is no leap year
        {-25, 2020y / 1 / 31, 2017y / 12 / 31},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(text(row.from) + " " + std::to_string(row.months));
        EXPECT_EQ(text(IncMonthClamped(row.months, row.from)), text(row.expected));
    }
    EXPECT_TRUE(SafeIsLeapYear(2000));
    EXPECT_FALSE(SafeIsLeapYear(1900));
    EXPECT_EQ(text(AddDays(-1, 2020y / 3 / 1)), text(2020y / 2 / 29));
    EXPECT_EQ(DayOfDate(2020y / 3 / 17), 17);
}

TEST(ClosingDate, EndsTheAccountingMonthOnTheClosingDay) {
    struct Row {
        int offset, closingDay;
        Date date;
        Date expected;
    };
    // A closing day of 1 to 28 moves a later date to the next month's closing day and keeps the
    // closing day itself. 99 means the month's last day, and 0, 29 and 31 return the date
    // unchanged whatever the offset. The offset shifts by whole months, so -1 with 2020-03-25 and
    // closing day 20 gives 2020-03-20.
    const Row rows[] = {
        {0, 20, 2020y / 3 / 15, 2020y / 3 / 20},  {0, 20, 2020y / 3 / 25, 2020y / 4 / 20},
        {0, 20, 2020y / 1 / 31, 2020y / 2 / 20},  {0, 25, 2020y / 12 / 26, 2021y / 1 / 25},
        {0, 20, 2020y / 3 / 20, 2020y / 3 / 20},  // the closing day itself
        {-1, 20, 2020y / 3 / 25, 2020y / 3 / 20}, {0, 99, 2020y / 2 / 1, 2020y / 2 / 29},
        {0, 99, 2021y / 2 / 28, 2021y / 2 / 28},  {2, 99, 2020y / 12 / 31, 2021y / 2 / 28},
        {0, 1, 2020y / 3 / 1, 2020y / 3 / 1},  // the first and the last closing day
        {0, 1, 2020y / 3 / 2, 2020y / 4 / 1},  // that are days of the month
        {0, 28, 2020y / 2 / 28, 2020y / 2 / 28},  {0, 28, 2020y / 2 / 29, 2020y / 3 / 28},
        {0, 0, 2020y / 3 / 25, 2020y / 3 / 25},  // unknown closing days
        {0, 29, 2020y / 3 / 25, 2020y / 3 / 25},  {0, 31, 2020y / 3 / 25, 2020y / 3 / 25},
        {5, 31, 2020y / 3 / 25, 2020y / 3 / 25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(text(row.date) + " closing " + std::to_string(row.closingDay) + " offset " +
                     std::to_string(row.offset));
        EXPECT_EQ(text(ClosingDate(row.offset, row.closingDay, row.date)), text(row.expected));
    }
}

TEST(FiscalMonthCount, CountsTheMonthsOfTheYearUpToTwelve) {
    struct Row {
        int closingDay;
        Date start, end;
        int expected;
    };
    // -1 marks a span the count refuses: more than twelve months, or an end before the start. A
    // single day, or 2020-01-31 to 2020-02-29, counts as 1.
    const Row rows[] = {
        {99, 2020y / 1 / 1, 2020y / 12 / 31, 12},
        {99, 2020y / 4 / 1, 2020y / 12 / 31, 9},
        {99, 2020y / 1 / 1, 2021y / 1 / 31, -1},   // thirteen months
        {99, 2020y / 6 / 1, 2020y / 5 / 31, -1},   // end before start
        {0, 2020y / 4 / 1, 2021y / 3 / 31, 12},    // calendar months
        {20, 2020y / 3 / 21, 2021y / 3 / 20, 12},  // months closing on the 20th
        {20, 2020y / 3 / 21, 2020y / 9 / 20, 6},
        // A calendar year is twelve months whatever the closing day, though
        // it touches thirteen accounting months.
        {1, 2024y / 1 / 1, 2024y / 12 / 31, 12},
        {20, 2024y / 1 / 1, 2024y / 12 / 31, 12},
        {28, 2024y / 1 / 1, 2024y / 12 / 31, 12},
        {20, 2024y / 1 / 1, 2025y / 1 / 31, -1},
        {20, 2024y / 1 / 1, 2024y / 6 / 30, 6},
        {20, 2024y / 1 / 1, 2024y / 6 / 15, 6},
        {99, 2020y / 1 / 15, 2021y / 1 / 14, 12},
        {99, 2020y / 1 / 31, 2020y / 2 / 29, 1},
        {99, 2020y / 1 / 1, 2020y / 1 / 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(text(row.start) + " - " + text(row.end));
        EXPECT_EQ(FiscalMonthCount(row.closingDay, row.start, row.end), row.expected);
    }
    // MonthDiff goes negative when the first date is the later one: from 2020-12-31 back to
    // 2020-01-01 is -11.
    EXPECT_EQ(MonthDiff(99, 2020y / 12 / 31, 2020y / 1 / 1), -11);
}

TEST(PeriodOfDate, LaysTheYearOutInSixteenPeriods) {
    struct Row {
        const char* source;
        int adjustment;
        Date date;
        int expected;
    };
    // Fiscal year 2020-04-01 .. 2021-03-31, calendar months.
    const Row rows[] = {
        {"first month", 0, 2020y / 4 / 10, 1},
        {"second month, adjustment asked", 1, 2020y / 5 / 10, 2},
        {"third month", 0, 2020y / 6 / 10, 3},
        {"third month, adjustment: quarter's period 4", 1, 2020y / 6 / 10, 4},
        {"fourth month", 1, 2020y / 7 / 1, 5},
        {"sixth month, adjustment", 1, 2020y / 9 / 30, 8},
        {"ninth month", 0, 2020y / 12 / 31, 11},
        {"tenth month", 0, 2021y / 1 / 5, 13},
        {"last month", 0, 2021y / 3 / 15, 15},
        {"year's end date, adjustment: 16", 1, 2021y / 3 / 31, 16},
        {"year's end date without adjustment", 0, 2021y / 3 / 31, 15},
        {"flag other than 1 counts as 0", 2, 2021y / 3 / 31, 15},
        {"after the year: its last month", 0, 2021y / 8 / 1, 15},
        {"before the year", 0, 2020y / 3 / 31, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(PeriodOfDate(0, row.adjustment, 2020y / 4 / 1, 2021y / 3 / 31, row.date),
                  row.expected);
    }
}

TEST(PeriodNumbers, MapMonthsToPeriodsAndSlots) {
    // The month mapping skips periods 4, 8, 12 and 16. MonthToPeriodSlot takes a month from 1 and
    // returns the zero-based slot, one less than the period.
    const int periods[12] = {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(MonthIndexToPeriod(i), periods[i]);
        EXPECT_EQ(MonthToPeriodSlot(i + 1), periods[i] - 1);
    }
    EXPECT_EQ(MonthIndexToPeriod(-1), -1);
    EXPECT_EQ(MonthIndexToPeriod(12), -1);
    // Out-of-range months give slot 0, while out-of-range indexes give -1 from MonthIndexToPeriod.
    EXPECT_EQ(MonthToPeriodSlot(0), 0);
    EXPECT_EQ(MonthToPeriodSlot(13), 0);
}

}  // namespace
}  // namespace rendo
