#pragma once

#include <cstdint>

#include "tools/TSampleDataset.h"

namespace rendo {

// A large individual's dataset for measuring the export: the general
// business ledger of the sample installation, its cases repeated by index
// until the ledger holds the asked number of assets. Every method (1 to 6 and
// none), the old, 250 % and 200 % rules with their flags, disposals, typed-in
// values and small assets in and out of the year occur in the same
// proportions as in the sample ledger; costs and book values of the ordinary
// methods are scaled by a factor that cycles with the index, so that the
// figures differ from row to row as in a real ledger.
class TBenchLedger {
public:
    // The smallest ledger that still holds every case once. Its data-list
    // number is its size, which keeps clear of the sample datasets.
    static int MinimumAssets();

    // The dataset of `assetCount` assets; its data-list number (and folder
    // name) is `assetCount`. Throws std::invalid_argument below the minimum.
    static TSampleDataset Dataset(int assetCount);
    // One client of an office's run over many datasets: a ledger of
    // `assetCount` assets under data-list number `number` (from 1), with a
    // client code and name of its own. The cases are repeated with their
    // figures as they are, so that the ledger is up to date.
    static TSampleDataset ClientDataset(int assetCount, int number);

    // How many SISAN items the export of that dataset writes: one per asset
    // that is not a small asset and not acquired after the year, and one
    // summary when a small asset was acquired in the year.
    static std::int64_t ExpectedItems(const TSampleDataset& dataset);
};

}  // namespace rendo
