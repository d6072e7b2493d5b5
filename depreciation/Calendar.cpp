#include "depreciation/Calendar.h"

#include <algorithm>

namespace rendo {

using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;

namespace {

unsigned lastDayOfMonth(int y, unsigned m) {
    static constexpr unsigned kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2) {
        return SafeIsLeapYear(static_cast<std::uint16_t>(y)) ? 29 : 28;
    }
    return kLengths[m - 1];
}

bool isClosingDay(int closingDay) {
    return (closingDay >= 1 && closingDay <= 28) || closingDay == kMonthEndClosing;
}

}  // namespace

bool SafeIsLeapYear(std::uint16_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

Date AddDays(int count, Date date) {
    return Date{sys_days{date} + days{count}};
}

int DayOfDate(Date date) {
    return static_cast<int>(static_cast<unsigned>(date.day()));
}

Date IncMonthClamped(int months, Date date) {
    const long t = static_cast<long>(static_cast<int>(date.year())) * 12 +
                   static_cast<unsigned>(date.month()) + months;
    long y = t / 12;
    long m = t % 12;
    if (m < 0) {  // floor division for totals before year 0
        m += 12;
        y -= 1;
    }
    if (m == 0) {
        m = 12;
        y -= 1;
    }
    const unsigned last = lastDayOfMonth(static_cast<int>(y), static_cast<unsigned>(m));
    const unsigned d = std::min(static_cast<unsigned>(date.day()), last);
    return Date{year{static_cast<int>(y)}, month{static_cast<unsigned>(m)}, day{d}};
}

Date ClosingDate(int offset, int closingDay, Date date) {
    if (!isClosingDay(closingDay)) {
        return date;
    }
    if (closingDay < DayOfDate(date)) {
        ++offset;  // past this month's closing: the month closes next time
    }
    const Date shifted = IncMonthClamped(offset, date);
    const int y = static_cast<int>(shifted.year());
    const unsigned m = static_cast<unsigned>(shifted.month());
    const unsigned d =
        closingDay == kMonthEndClosing ? lastDayOfMonth(y, m) : static_cast<unsigned>(closingDay);
    return Date{shifted.year(), shifted.month(), day{d}};
}

int MonthDiff(int closingDay, Date first, Date second) {
    const Date a = ClosingDate(0, closingDay, first);
    const Date b = ClosingDate(0, closingDay, second);
    return (static_cast<int>(b.year()) - static_cast<int>(a.year())) * 12 +
           static_cast<int>(static_cast<unsigned>(b.month())) -
           static_cast<int>(static_cast<unsigned>(a.month()));
}

int FiscalMonthCount(int /*closingDay*/, Date start, Date end) {
    // Counted from the year's first day, a month begun counting whole. The
    // closing day does not enter: counted by closing months, a year from
    // 1 January to 31 December closing on the 20th touches thirteen of them
    // (the first and the last only in part), yet it is twelve months long.
    // For a year that begins the day after a closing day both counts agree.
    if (end < start) {
        return -1;
    }
    for (int months = 1; months <= 12; ++months) {
        // The months end the day before the same day of the later month, or
        // on that month's last day when it has no such day (31 January plus
        // one month ends on the last day of February).
        const Date later = IncMonthClamped(months, start);
        const Date last = later.day() == start.day() ? AddDays(-1, later) : later;
        if (end <= last) {
            return months;
        }
    }
    return -1;
}

int PeriodOfDate(int closingDay, int adjustment, Date start, Date end, Date date) {
    const int f = MonthDiff(closingDay, start, end);
    const int g = std::min(f, MonthDiff(closingDay, start, date));
    int flag = adjustment == 1 ? 1 : 0;
    if (flag == 1) {
        if (date == end) {
            return 16;
        }
        if (g != 2 && g != 5 && g != 8 && g != 11) {
            flag = 0;
        }
    }
    if (g < 0 || g > 11) {
        return -1;
    }
    return g + 1 + g / 3 + flag;
}

int MonthIndexToPeriod(int monthIndex) {
    if (monthIndex < 0 || monthIndex > 11) {
        return -1;
    }
    return monthIndex + 1 + monthIndex / 3;
}

int MonthToPeriodSlot(int month) {
    if (month < 1 || month > 12) {
        return 0;
    }
    return month - 1 + (month - 1) / 3;
}

}  // namespace rendo
