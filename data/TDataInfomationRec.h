#pragma once

#include <string>

#include "depreciation/Date.h"

namespace rendo {

// What a dataset folder's information file (hmacc.ini) says about the dataset:
// its state (section DATASTS) and its particulars (section DATAINFO), in the
// order of the file. A fresh record is a closed dataset at home.
struct TDataInfomationRec {
    // DATASTS
    int STATUS = 1;  // 0 never opened, 1 closed, 2 in use, ... 10 damaged
    int OPCODE = 0;  // operator using it (written only when not 0)
    std::string OPERATOR;
    int SHARE_STATUS = 1;  // 1 shared data at home, 2 received by an installation
    int SHARE_OPCODE = 0;  // operator who received it (written only when not 0)
    std::string SHARE_OPERATOR;
    int UPDATE_LOCK = 0;

    // DATAINFO
    std::string DATALISTNAME;
    std::string CODE;
    int DATAKBN = 0;  // DATATYPE
    int CODEKBN = 0;  // CODETYPE
    std::string SHOUGOU;
    std::string KANA;
    int NENDO = 0;
    Date KISHU = kNoDate;
    Date KIMATU = kNoDate;
    int TANTO = 0;
    int SITEN = 0;
    int SITENCNT = 0;
    int BUMON = 0;
    int BUMONCNT = 0;
    int SIWAKE = 0;
    int TOTALSIWAKE = 0;
    int VerMajor = 0;
    int VerMinor1 = 0;
    int VerMinor2 = 0;
    std::string VERSION1;  // "%d.%d.%d"
    std::string VERSION2;
    int GASSANKBN = 0;
    int USEMYNUMBER = 0;
};

}  // namespace rendo
