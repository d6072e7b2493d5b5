#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "depreciation/Date.h"

namespace rendo {

// One Japanese era: its name (平成), its one-letter sign (H), its first day and
// the Gregorian year in which its year 1 falls.
struct TGengoRec {
    std::string Name;
    std::string Sign;
    Date StartDate = kNoDate;
    std::int32_t YearOffset = 0;
};

// Eras, newest first.
using TGengoArray = std::vector<TGengoRec>;

}  // namespace rendo
