#pragma once

#include <string>

namespace rendo {

// One installation-wide row of SYSTEMINI: REC 10 holds the office (SSTR lines
// NAME=, JYUSHO=, TEL=) and three numbers of other facilities, REC 20 in
// RESERVE1 whether data selection is free for every operator.
struct TSystemIniRec {
    int REC = 0;
    int RESERVE1 = 0;
    int RESERVE2 = 0;
    int RESERVE3 = 0;
    int RESERVE4 = 0;
    int RESERVE5 = 0;
    std::string SSTR;
};

}  // namespace rendo
