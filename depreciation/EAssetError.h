#pragma once

#include <string>

#include "depreciation/EDepreciationError.h"

namespace rendo {

// One asset of the ledger that the calculation cannot take as it stands: a
// stored value outside its sound range, or a failure while its row was
// computed. The text says what is wrong; `AssetName` says which asset, so
// that the user can put it right in the accounting product.
class EAssetError : public EDepreciationError {
public:
    EAssetError(const std::string& message, std::string assetName)
        : EDepreciationError(message), AssetName(std::move(assetName)) {}

    std::string AssetName;
};

}  // namespace rendo
