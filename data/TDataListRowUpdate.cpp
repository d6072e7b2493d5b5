/*
 * Copies a dataset's information record onto its data-list row, or resets the row to an empty
 * area, leaving the row's identity and folder fields untouched.
 */
#include "data/TDataListRowUpdate.h"

#include "data/TDataFolderCheck.h"
#include "data/TDataInfomation.h"
#include "data/TDataSentakuListCtl.h"
#include "platform/FrameworkSettings.h"

namespace rendo {

namespace {

// Whether the name is one of the two placeholder area names.
bool placeholder(const std::string& name) {
    return name == TDataSentakuListCtl::kFreeArea || name == TDataSentakuListCtl::kNewArea;
}

}  // namespace

void TDataListRowUpdate::TakeState(TDataListRec& row, const TDataInfomationRec& info) {
    const auto& settings = platform::frameworkSettings();
    TakeParticulars(row, info);
    row.TANTOU = info.TANTO;
    row.UPDATE_LOCK = info.UPDATE_LOCK;
    // A child row (10) stays a child; other rows take the dataset's consolidation kind.
    row.GASSAN = row.GASSAN == 10 ? 10 : info.GASSANKBN;
    row.DATALOCK =
        info.STATUS == TDataInfomation::kLocked ? TDataFolderCheck::LoginCode(info.OPCODE) : 0;
    // KYOYULOCK is only ever raised here, never cleared.
    if (info.SHARE_STATUS == TDataInfomation::kShareReceived &&
        info.SHARE_OPCODE == settings.Sys.OperatorCode) {
        row.KYOYULOCK = 1;
    }
    // An unnamed row, or a shared row still showing a placeholder name, takes the trade name.
    if (row.ENTTEXT.empty() || (row.NETDRIVE == 1 && placeholder(row.ENTTEXT))) {
        row.ENTTEXT = info.SHOUGOU;
    }
    row.ShownName = row.ENTTEXT;
}

void TDataListRowUpdate::TakeParticulars(TDataListRec& row, const TDataInfomationRec& info) {
    row.DATACODE = info.CODE;
    row.SHOUGOU = info.SHOUGOU;
    row.NENDO = info.NENDO;
    row.KISHU = info.KISHU;
    row.KIMATU = info.KIMATU;
    row.PeriodText = TDataSentakuListCtl::PeriodText(info.KISHU, info.KIMATU);
    row.DATATYPE = info.DATAKBN;
    row.CODETYPE = info.CODEKBN;
    row.VER_MAJOR = info.VerMajor;
    row.VER_MINOR1 = info.VerMinor1;
    row.VER_MINOR2 = info.VerMinor2;
    row.VER_TEXT = info.VERSION2;
}

void TDataListRowUpdate::Empty(TDataListRec& row) {
    // Starts from a default record so every field not copied back returns to its default, then
    // restores the key and folder fields.
    TDataListRec empty;
    empty.REC = row.REC;
    empty.ROWNO = row.ROWNO;
    empty.GROUPID = row.GROUPID;
    empty.NETDRIVE = row.NETDRIVE;
    empty.PASNAME = row.PASNAME;
    empty.LocalPath = row.LocalPath;
    empty.NENDO = 1;
    if (row.NETDRIVE == 1) {
        empty.ENTTEXT = TDataSentakuListCtl::kFreeArea;
        empty.KYOYULOCK = 1;
    }
    empty.ShownName = empty.ENTTEXT;
    row = empty;
}

}  // namespace rendo
