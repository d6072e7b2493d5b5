#pragma once

#include <string>
#include <vector>

namespace rendo {

class TDM;

// One server data area of DATAPLACEMAN: place 0 is the standard one (DATALIST),
// every other place selects its rows of DATALIST_EX.
struct TDataPlace {
    int REC = 0;
    int ORDERKBN = 0;
    std::string NAME;
    std::string PATH;
};

// The named data places, in their order. An empty table is first filled with
// the 100 places of the installation (0 the system data folder itself, n its
// subfolder "%.2d"). Failures are reported and give an empty list.
std::vector<TDataPlace> LoadDataPlaces(TDM& dm);

}  // namespace rendo
