#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/TScheduleRow.h"

namespace rendo {

// A short account of an intermediate file, read back from the file itself:
// whose data it holds, for which year, its depreciation items and their
// totals. The command-line export prints it so that a person running an
// evening's exports sees at a glance what each file holds; the schedule
// preview shows its rows, so that what a person checks is what the file holds.
struct TIntermediateFileSummary {
    std::string ClientName;
    std::string PeriodFrom, PeriodTo;  // "yyyymmdd"
    int Items = 0;
    int SmallAssetSummaries = 0;
    std::int64_t AcquisitionCost = 0;       // SYUTOKUKINGAKU
    std::int64_t OrdinaryDepreciation = 0;  // FUTUUSYOUKYAKUHI
    std::int64_t NecessaryExpenses = 0;     // HITUYOUKEIHISANNYUUGAKU
    std::int64_t Undepreciated = 0;         // MISYOUKYAKUZANDAKA
    std::vector<TScheduleRow> Rows;         // the items, in file order

    // Throws std::runtime_error for a file that is not an intermediate file.
    static TIntermediateFileSummary Read(const std::string& path);
    std::string Text() const;
    // The schedule as a table for a terminal (aligned columns, totals) and for
    // a script (tab-separated, a heading line, plain numbers).
    std::string ScheduleText() const;
    std::string ScheduleTsv() const;
};

}  // namespace rendo
