#pragma once

#include "depreciation/Date.h"
#include "depreciation/TGengoRec.h"
#include "depreciation/TWarekiRec.h"

// The process-wide era table and dates in era form. The data module loads the
// table from the system database at start-up; when that leaves it empty the
// built-in eras are installed. Only the user-interface thread touches it.
namespace rendo {

TGengoArray& GengoTable();

// Replaces the table with the built-in eras: 令和, 平成, 昭和, 大正, 明治.
void InstallBuiltInEras();

// Fills `wareki` with the era, era year, month and day of `date` and returns
// the day. A date before the oldest era keeps that era (its year 0 or less,
// wrapping in the 16-bit field); with an empty table, or for the unset date
// 1899-12-30, the year is the Gregorian year and the era empty.
int DateToWareki(Date date, TWarekiRec& wareki);

}  // namespace rendo
