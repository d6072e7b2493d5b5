#pragma once

#include <cstdint>
#include <string>

namespace rendo {

// A short account of an intermediate file, read back from the file itself:
// whose data it holds, for which year, how many depreciation items and their
// totals. The command-line export prints it so that a person running an
// evening's exports sees at a glance what each file holds.
struct TIntermediateFileSummary {
    std::string ClientName;
    std::string PeriodFrom, PeriodTo;  // "yyyymmdd"
    int Items = 0;
    int SmallAssetSummaries = 0;
    std::int64_t AcquisitionCost = 0;       // SYUTOKUKINGAKU
    std::int64_t OrdinaryDepreciation = 0;  // FUTUUSYOUKYAKUHI
    std::int64_t NecessaryExpenses = 0;     // HITUYOUKEIHISANNYUUGAKU
    std::int64_t Undepreciated = 0;         // MISYOUKYAKUZANDAKA

    // Throws std::runtime_error for a file that is not an intermediate file.
    static TIntermediateFileSummary Read(const std::string& path);
    std::string Text() const;
};

}  // namespace rendo
