#pragma once

#include <chrono>
#include <string>

namespace rendo {

// A calendar date of the accounting data. The databases and the framework
// keep dates as day counts since 1899-12-30 (a double whose fraction is the
// time of day); inside the program a date is a Gregorian year, month and day,
// converted at the edges that store them.
using Date = std::chrono::year_month_day;

// Day 0 of the stored day count. A date field holding it is "not set" (a NULL
// column, no disposal, no earlier year).
inline constexpr Date kNoDate{std::chrono::year{1899}, std::chrono::month{12},
                              std::chrono::day{30}};

inline constexpr bool isDateSet(Date date) {
    return date != kNoDate;
}

// The stored day count: whole days since 1899-12-30. The time of day, when
// present, is dropped toward day 0 as the framework does (-1.25 is 1899-12-29).
Date dateFromSerial(double serial);
int serialDays(Date date);
double dateToSerial(Date date);

// "yyyy-mm-dd", for messages and logs.
std::string isoText(Date date);

}  // namespace rendo
