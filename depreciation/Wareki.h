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
// the day. A date up to a year before the oldest era keeps that era (its year
// 1 or 0, counted from the year of its first day); an earlier date, a date
// with an empty table and the unset date 1899-12-30 have no era and the
// Gregorian year. No year is ever a negative number wrapped into 16 bits.
int DateToWareki(Date date, TWarekiRec& wareki);

// Whether `date` is set and has an era of the table with a year from 1 on:
// a date the program can show in era form.
bool HasEraYear(Date date);

}  // namespace rendo
