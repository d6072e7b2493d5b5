#pragma once

#include <cstdint>

#include "depreciation/Date.h"

// The fiscal calendar of a dataset. An accounting month ends on the dataset's
// closing day (SIME): 1..28 that day of the calendar month, 99 the month's
// last day, anything else the calendar month itself. A fiscal year has twelve
// months laid out as sixteen periods: three months and one adjustment period
// per quarter (periods 4, 8, 12 and 16; 16 is the year-end adjustment).
namespace rendo {

inline constexpr int kMonthEndClosing = 99;

// The Gregorian rule; never fails.
bool SafeIsLeapYear(std::uint16_t year);

Date AddDays(int days, Date date);
int DayOfDate(Date date);

// Moves the date by `months` (may be negative); a day beyond the target
// month's end becomes its last day (2020-01-31 + 1 month = 2020-02-29).
Date IncMonthClamped(int months, Date date);

// The day on which the accounting month of `date`, moved by `offset` months,
// closes. A date after this month's closing day belongs to the next month. An
// unknown closing day leaves the date unchanged.
Date ClosingDate(int offset, int closingDay, Date date);

// Accounting months from `first` to `second` (negative when second is earlier).
int MonthDiff(int closingDay, Date first, Date second);

// Months of the fiscal year from `start` to `end`, counted from its first
// day with a month begun counting whole: 1..12, or -1 for an end before the
// start or a span of more than twelve months. The closing day does not change
// the count: a calendar year is twelve months whatever day the accounting
// months close on.
int FiscalMonthCount(int closingDay, Date start, Date end);

// Period number 1..16 of `date` within the fiscal year; dates after the year
// count as its last month. With `adjustment` 1 a date in a quarter's last
// month falls into the quarter's adjustment period, and the year's end date
// into period 16. -1 when the date lies before the year.
int PeriodOfDate(int closingDay, int adjustment, Date start, Date end, Date date);

// Period number (1-based) of the 0-based fiscal month index; -1 outside 0..11.
int MonthIndexToPeriod(int monthIndex);

// 0-based period slot of the 1-based fiscal month; 0 outside 1..12.
int MonthToPeriodSlot(int month);

}  // namespace rendo
