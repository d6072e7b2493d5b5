#pragma once

#include <string>

namespace rendo {

class TDM;

// The datasets of the data list that the logged-on operator may choose, each
// with what a person or a script needs to pick one for the export: number,
// name, kind, fiscal year, data version, and whether it qualifies (the same
// checks the export applies, or the reason it does not). Every dataset is
// opened to be checked and closed again without recording its use.
class TDatasetListing {
public:
    // Throws std::runtime_error when the data list cannot be read (the data
    // module has reported why).
    static std::string Table(TDM& dm, const std::string& requiredDataVersion, bool tsv);
};

}  // namespace rendo
