#pragma once

#include <string>
#include <vector>

#include "depreciation/Date.h"

namespace rendo {

// One dataset of the data list in memory, the same for parents and children
// (ROWNO 0 for a parent).
struct TDataListRec {
    int REC = 0;
    int ROWNO = 0;
    int GROUPID = 0;
    std::string DATACODE;
    std::string ENTTEXT;
    std::string SHOUGOU;
    int NENDO = 0;
    std::string PeriodText;  // the fiscal year as lists show it
    Date KISHU = kNoDate;
    Date KIMATU = kNoDate;
    int NETDRIVE = 0;  // 1: PASNAME is a shared folder
    std::string PASNAME;
    std::string LocalPath;  // where the dataset is worked on here
    int DATATYPE = 0;
    int CODETYPE = 0;
    int DATALOCK = 0;
    int KYOYULOCK = 0;  // 1: received here and not yet sent back
    int TANTOU = 0;
    int VER_MAJOR = 0;
    int VER_MINOR1 = 0;
    int VER_MINOR2 = 0;
    std::string VER_TEXT;
    int UPDATE_LOCK = 0;
    int GASSAN = 0;  // 0 ordinary, 1 and 2 consolidation parents, 10 a child
    std::string ShownName;
    int DATA_STATUS = 0;  // 1: found damaged
    std::string YOBI1;
    std::string YOBI2;
    std::string YOBI3;
    int SpareInt = 0;
    std::string SpareText;
};

using TDataListArray = std::vector<TDataListRec>;

// A selection entry: a parent row and its children.
struct TDataSentakuRec : TDataListRec {
    TDataListArray Children;
};

}  // namespace rendo
