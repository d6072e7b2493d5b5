#pragma once

#include <vector>

#include "tools/TSampleDataset.h"

namespace rendo {

// The datasets of the sample installation: an individual's general business
// whose ledger shows every depreciation method, rate rule, input flag,
// disposal and era boundary that the calculation distinguishes; real estate,
// clinic and agriculture (each with its rounding mode); a corporation; a
// dataset of data version 9.5.0; an individual's short first year; and an
// individual's dataset that lives on the sample share.
class TSampleCatalogue {
public:
    static constexpr int kGeneral = 1;
    static constexpr int kRealEstate = 2;
    static constexpr int kClinic = 3;
    static constexpr int kAgriculture = 4;
    static constexpr int kCorporation = 5;
    static constexpr int kOldVersion = 6;
    static constexpr int kShortYear = 7;
    static constexpr int kShared = 20;  // on the sample share

    static std::vector<TSampleDataset> Datasets();
};

}  // namespace rendo
