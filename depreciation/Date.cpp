/*
 * Converts between the stored day count and calendar dates by adding or subtracting whole days
 * from the 1899-12-30 day 0, and writes dates as ISO text.
 */
#include "depreciation/Date.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace rendo {

namespace {
const std::chrono::sys_days kEpoch{kNoDate};
}  // namespace

Date dateFromSerial(double serial) {
    // Counts beyond ten million days are refused before the int conversion, so the truncated count
    // always fits.
    if (!std::isfinite(serial) || std::fabs(serial) > 10'000'000.0) {
        throw std::out_of_range("date value out of range: " + std::to_string(serial));
    }
    const auto days = static_cast<int>(std::trunc(serial));
    return Date{kEpoch + std::chrono::days{days}};
}

int serialDays(Date date) {
    return static_cast<int>((std::chrono::sys_days{date} - kEpoch).count());
}

double dateToSerial(Date date) {
    return serialDays(date);
}

std::string isoText(Date date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

}  // namespace rendo
