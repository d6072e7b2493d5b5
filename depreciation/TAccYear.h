#pragma once

#include "depreciation/Date.h"

namespace rendo {

// One fiscal year of a dataset: its first and last day and the day from which
// the dataset holds data for it.
struct TAccYear {
    Date First = kNoDate;
    Date Last = kNoDate;
    Date DataStart = kNoDate;
};

}  // namespace rendo
