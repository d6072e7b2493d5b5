#pragma once

#include <cstdint>
#include <string>

namespace rendo {

// One line of the depreciation schedule as the intermediate file holds it,
// in the words of the blue-return statement's depreciation section. Texts are
// the file's own (escaping undone once more, as the tax-return program reads
// them); amounts are whole yen.
struct TScheduleRow {
    std::string Name;
    std::string Acquired;         // era, year and month: "令和6年4月"
    std::string Method;           // the method's name, from the file's method code and name
    std::string Life;             // useful life in years, empty when none
    std::string Rate;             // the file's rate text ("9.999" stands for "from the life")
    std::string Months;           // months of depreciation in the year
    std::string Share;            // business-use ratio in percent ("100.0")
    std::int64_t Cost = 0;        // SYUTOKUKINGAKU
    std::int64_t Ordinary = 0;    // FUTUUSYOUKYAKUHI
    std::int64_t Additional = 0;  // WARIMASISYOUKYAKUHI
    std::int64_t NecessaryExpenses = 0;  // HITUYOUKEIHISANNYUUGAKU
    std::int64_t Undepreciated = 0;      // MISYOUKYAKUZANDAKA
    std::string Remarks;                 // both lines of the remarks, joined by a blank
};

}  // namespace rendo
