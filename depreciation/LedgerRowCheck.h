#pragma once

#include "depreciation/KsSisanRow.h"

namespace rendo {

// Checks the stored values of one ledger row that the calculation uses
// against their sound ranges, before anything is computed from them: the
// depreciation months 1 to 12 with the first not after the last, a business
// share from 0 to 100 %, no negative cost, value, amount, rate, quantity or
// life, and dates from 1868 (the first era) on. Throws EAssetError naming
// the asset and the value. An unset date (NULL) is left to the callers.
void CheckLedgerRow(const KsSisanRow& row);

}  // namespace rendo
