#pragma once

#include <cstdint>
#include <string>

namespace rendo {

// A date in era form: 平成 (H) year 31, month 4, day 30.
struct TWarekiRec {
    std::string EraName;
    std::string EraSign;
    std::uint16_t Year = 0;
    std::uint16_t Month = 0;
    std::uint16_t Day = 0;
};

}  // namespace rendo
