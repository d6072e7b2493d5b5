#pragma once

#include <cstdint>

#include "depreciation/KsSisanRow.h"

namespace rendo {

// Checks the stored values of one ledger row that the calculation uses
// against their sound ranges, before anything is computed from them: the
// depreciation months where they enter the computation (1 to 12 with the
// first not after the last, or 0 to 0 for no month of depreciation in the
// year), a business share from 0 to 100 %, no negative cost, value, amount,
// rate, quantity or life, dates from 1868 (the first era) on, and no
// depreciation of the year stored for an asset that the rules give none (no
// method they know, or no life where the method reads one). Throws
// EAssetError naming the asset and the value. An unset date (NULL) is left
// to the callers.
void CheckLedgerRow(const KsSisanRow& row);

// Whether the row's depreciation months enter its computation: methods 1, 2,
// 3, 4 and 6 whose ordinary depreciation is not typed in.
bool MonthsEnterComputation(const KsSisanRow& row);

// The months of depreciation in the year that the ledger's first and last
// month give: last - first + 1 for a sound pair (1 to 12, the first not after
// the last), and 0 for 0 to 0 (no month in this year) and for any pair that
// is not sound (months that enter no computation are not checked).
int LedgerMonthCount(std::int32_t first, std::int32_t last);

}  // namespace rendo
