#pragma once

#include "data/TDataInfomationRec.h"
#include "data/TDataListRec.h"

namespace rendo {

// How a data-list row follows its dataset: the particulars of the dataset's
// state, or nothing at all when the dataset is gone. REC, NETDRIVE and
// PASNAME never change.
class TDataListRowUpdate {
public:
    // The row takes the dataset's particulars; DATALOCK the locker's login
    // code for a locked dataset (status 3), else 0; KYOYULOCK 1 when the
    // dataset is received by the current operator, else as it was.
    static void TakeState(TDataListRec& row, const TDataInfomationRec& info);
    // Only what describes the dataset: code, trade name, fiscal year and its
    // period, kinds of data and code, and version.
    static void TakeParticulars(TDataListRec& row, const TDataInfomationRec& info);
    // The row of an area without a dataset: NENDO 1, every other value
    // empty; a shared row is named "空き領域" and counts as received.
    static void Empty(TDataListRec& row);
};

}  // namespace rendo
