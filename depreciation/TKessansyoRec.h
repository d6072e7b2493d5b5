#pragma once

#include <string>
#include <vector>

#include "depreciation/Date.h"
#include "depreciation/TGenkaSyokyakuRec.h"

namespace rendo {

// A blue-return settlement statement as the readers fill it. This program
// passes on only its depreciation section; the header identifies the
// statement. The three forms differ in the number of depreciation rows
// (general and agricultural 11, real estate 12).
struct TKessansyoRec {
    // header
    Date KISHU = kNoDate;
    Date KIMATU = kNoDate;
    std::string CreatedAt;  // "yyyy/mm/dd hh:nn:ss"
    std::string SHOUGOU, AO_SIMEI, AO_YAGO, AO_ADD1, AO_ADD2, AO_TEL, AO_GYOUSHU;

    // depreciation section
    std::vector<TGenkaSyokyakuRec> GenkaRows;  // the statement's fixed rows
    bool HasSmallAssetTotal = false;           // the small-asset total row exists
    bool GenkaOverflow = false;                // more rows than the form holds
    std::string GenkaNote;                     // "別紙参照" when the rows overflow
};

}  // namespace rendo
