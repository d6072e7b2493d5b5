#pragma once

#include <string>
#include <vector>

#include "depreciation/Date.h"
#include "tools/TSampleAsset.h"

namespace rendo {

// One dataset of the sample installation: its data-list row, its basic
// settings and its asset ledger.
struct TSampleDataset {
    int REC = 0;          // data-list number; the folder is data/%04d
    std::string ENTTEXT;  // data-list name
    std::string SHOUGOU;  // trade name or the person's name
    std::string SKANA;
    std::string DATACODE;
    int DATATYPE = 2;  // 1 法人, 2 個人
    int CODETYPE = 1;  // 個人: 1 一般, 2 不動産, 3 クリニック, 4 農業
    int NENDO = 1;
    Date KISHU = kNoDate;
    Date KIMATU = kNoDate;
    int SIME = 99;
    int SDAI_HASUU1 = 0;  // rounding of depreciation
    int SDAI_HASUU2 = 0;  // rounding of the 5 % limit
    int SDAI_HASUU3 = 0;  // rounding of the business-use share
    int VER_MAJOR = 10, VER_MINOR1 = 2, VER_MINOR2 = 0;
    // Not empty: the dataset lives on the sample share in a folder of this
    // name and is listed under the share's universal name (a stand-alone
    // installation's shared data, received and sent back). A client/server
    // installation keeps it with the others.
    std::string shareFolder = {};
    // The sample operator (not an administrator) is licensed for it.
    bool operatorLicensed = true;
    std::vector<TSampleAsset> assets;
};

}  // namespace rendo
