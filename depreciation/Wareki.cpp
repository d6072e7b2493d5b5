#include "depreciation/Wareki.h"

#include <array>
#include <cstdint>

namespace rendo {

using namespace std::chrono_literals;

namespace {

struct BuiltInEra {
    const char* name;
    const char* sign;
    Date start;
};

// The eras of the modern calendar, newest first; year 1 of each falls in the
// year of its first day.
constexpr std::array<BuiltInEra, 5> kBuiltInEras{{
    {"令和", "R", 2019y / 5 / 1},
    {"平成", "H", 1989y / 1 / 8},
    {"昭和", "S", 1926y / 12 / 25},
    {"大正", "T", 1912y / 7 / 30},
    {"明治", "M", 1868y / 9 / 8},
}};

}  // namespace

TGengoArray& GengoTable() {
    static TGengoArray table;
    return table;
}

void InstallBuiltInEras() {
    TGengoArray& table = GengoTable();
    table.clear();
    for (const BuiltInEra& era : kBuiltInEras) {
        table.push_back(
            TGengoRec{era.name, era.sign, era.start, static_cast<int>(era.start.year())});
    }
}

int DateToWareki(Date date, TWarekiRec& wareki) {
    wareki = TWarekiRec{};
    const int y = static_cast<int>(date.year());
    // Only the unset date goes without an era; a real date before 1899-12-30
    // (a negative day count) still belongs to 明治.
    int eraYear = 0;
    if (isDateSet(date)) {
        for (const TGengoRec& era : GengoTable()) {
            if (era.Name.empty()) {
                break;
            }
            wareki.EraName = era.Name;
            wareki.EraSign = era.Sign;
            eraYear = y - era.YearOffset + 1;
            if (date >= era.StartDate) {
                break;
            }
        }
    }
    // Before the oldest era by more than its first year the era would count
    // backwards: such a date keeps its Gregorian year instead.
    if (eraYear < 0) {
        wareki.EraName.clear();
        wareki.EraSign.clear();
    }
    const int year = wareki.EraName.empty() ? y : eraYear;
    wareki.Year = year >= 0 && year <= UINT16_MAX ? static_cast<std::uint16_t>(year) : 0;
    wareki.Month = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
    wareki.Day = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
    return wareki.Day;
}

bool HasEraYear(Date date) {
    TWarekiRec wareki;
    DateToWareki(date, wareki);
    return !wareki.EraName.empty() && wareki.Year >= 1;
}

}  // namespace rendo
