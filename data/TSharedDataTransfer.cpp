#include "data/TSharedDataTransfer.h"

#include <algorithm>
#include <filesystem>

#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataListRowUpdate.h"
#include "data/TDataSentakuListCtl.h"
#include "data/TDataStateBox.h"
#include "data/TDatasetFiles.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;

namespace {

constexpr const char* kShareUnreachable =
    "共有サーバーが起動していない、接続が切断されている または "
    "共有サーバー上のデータ領域が削除された可能性があります。";
constexpr const char* kShareInUse = "共有データは現在使用されています。";
constexpr const char* kLocalWorkKept = "には、共有保管されていない変更が残っています。";

bool isConsolidationParent(const TDataListRec& rec) {
    return rec.GASSAN == 1 || rec.GASSAN == 2;
}

// Subfolders of a folder that hold a dataset, in name order.
std::vector<std::string> datasetSubfolders(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (it->is_directory(typeError) && name.front() != '.' &&
            platform::fileExists(
                platform::joinPath(it->path().string(), frameworkSettings().DataFile))) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The login code of an operator code (GroupId × 10000 + login code).
std::string loginCodeText(int opCode) {
    const int group = frameworkSettings().Sys.GroupId * 10000;
    return opCode > 0 ? std::to_string(group > 0 ? opCode % group : opCode) : std::string();
}

}  // namespace

TSharedDataTransfer::TSharedDataTransfer(TDataSentakuListCtl& list, TDM& dm,
                                         const platform::MountTable& mounts)
    : m_list(list), m_dm(dm), m_mounts(mounts) {}

// Children of a consolidation parent on its share: every subfolder with a
// dataset, numbered in folder order and written to CHILD_DATALIST.
void TSharedDataTransfer::writeSharedChildren(TDataSentakuRec& rec, bool& damaged) {
    TDataInfomation info(0, m_mounts);
    int rowNo = 0;
    for (const std::string& name : datasetSubfolders(info.AccessPath(rec.PASNAME))) {
        TDataListRec child;
        child.REC = rec.REC;
        child.ROWNO = ++rowNo;
        child.GROUPID = rec.GROUPID;
        child.GASSAN = 10;
        child.NETDRIVE = 1;
        child.PASNAME = platform::joinPath(rec.PASNAME, name);
        TDataInfomationRec state;
        if (info.ReadIniFile(m_dm, frameworkSettings().Sys.DbHostName, child.PASNAME, state)) {
            child.ENTTEXT = state.DATALISTNAME;
            TDataListRowUpdate::TakeParticulars(child, state);
            if (state.STATUS == TDataInfomation::kDamaged) {
                child.DATA_STATUS = 1;
                damaged = true;
            }
        }
        child.ShownName = child.ENTTEXT;
        TDataSentakuListCtl::ApplyLocalPath(child);
        m_list.UpdateDataListChildRecord(child);
        rec.Children.push_back(std::move(child));
    }
}

int TSharedDataTransfer::Receive(TDataSentakuRec& rec, bool quiet) {
    m_lastRefusal.clear();
    if (rec.PASNAME.empty() || rec.LocalPath.empty()) {
        return 0;
    }
    const std::string host = frameworkSettings().Sys.DbHostName;
    TDataInfomation info(0, m_mounts);
    TDataInfomationRec share;
    const bool readable = info.ReadIniFile(m_dm, host, rec.PASNAME, share) ||
                          rec.ENTTEXT == TDataSentakuListCtl::kFreeArea ||
                          rec.ENTTEXT == TDataSentakuListCtl::kNewArea;
    if (!readable) {
        if (!quiet) {
            ShowDataStateBox({{{"【共有データパス】", rec.PASNAME}}, kShareUnreachable, {}});
        }
        return 0;
    }
    const auto stateBox = [&](int opCode, const std::string& name, const char* text) {
        if (!quiet) {
            ShowDataStateBox({{{"【データフォルダ】", rec.PASNAME},
                               {"【オペレータ】", loginCodeText(opCode)},
                               {"【オペレータ名】", name}},
                              text,
                              {}});
        }
    };
    rec.ENTTEXT = !share.DATALISTNAME.empty() ? share.DATALISTNAME
                  : !share.SHOUGOU.empty()    ? share.SHOUGOU
                                              : TDataSentakuListCtl::kFreeArea;
    rec.ShownName = rec.ENTTEXT;
    rec.SHOUGOU = share.SHOUGOU;
    m_list.UpdateDataListRecord(rec);
    for (const TDataListRec& child : rec.Children) {
        m_list.DeleteDataListChildRecord(child);
    }
    rec.Children.clear();
    bool damaged = share.STATUS == TDataInfomation::kDamaged;
    if (!damaged && isConsolidationParent(rec)) {
        writeSharedChildren(rec, damaged);
    }
    if (damaged) {
        stateBox(share.OPCODE, share.OPERATOR, TDataInfomation::kShareDamagedText);
        m_lastRefusal = platform::split(TDataInfomation::kShareDamagedText, '\n');
        return -1;
    }

    std::string refusal;
    int result = info.CopyFromShare(rec.PASNAME, rec.LocalPath, quiet, refusal);
    if (!refusal.empty()) {
        platform::showMessage(refusal, platform::MsgType::Warning);
    } else if (result == -1 && !info.LocalWorkKept()) {
        stateBox(share.SHARE_OPCODE, share.SHARE_OPERATOR,
                 share.STATUS == TDataInfomation::kDamaged ? TDataInfomation::kShareDamagedText
                                                           : kShareInUse);
    }
    if (result == -1) {
        if (info.LocalWorkKept()) {
            m_lastRefusal = {"このコンピュータのデータ\"" + rec.LocalPath + "\"" + kLocalWorkKept};
        } else if (share.STATUS == TDataInfomation::kDamaged) {
            m_lastRefusal = platform::split(TDataInfomation::kShareDamagedText, '\n');
        } else {
            const std::string login = loginCodeText(share.SHARE_OPCODE);
            m_lastRefusal = {kShareInUse};
            if (!login.empty() || !share.SHARE_OPERATOR.empty()) {
                m_lastRefusal.push_back("【オペレータ】" + login + " " + share.SHARE_OPERATOR);
            }
        }
    }
    if (result == 1) {
        rec.KYOYULOCK = 1;
    }
    m_list.UpdateDataListRecord(rec);
    if (result == 1 && isConsolidationParent(rec)) {
        // Child folders of an earlier receive that the share no longer has
        // go, unless they hold work that was not sent back.
        const std::string localParent = info.AccessPath(rec.LocalPath);
        for (const std::string& name : datasetSubfolders(localParent)) {
            const std::string folder = platform::joinPath(localParent, name);
            const bool onShare =
                std::any_of(rec.Children.begin(), rec.Children.end(),
                            [&](const TDataListRec& c) { return c.LocalPath == folder; });
            if (!onShare && !info.HasUnsentWork(folder)) {
                TDatasetFiles::RemoveFolder(folder);
            }
        }
        for (TDataListRec& child : rec.Children) {
            const int copied = info.CopyFromShare(child.PASNAME, child.LocalPath, quiet, refusal);
            if (!refusal.empty()) {
                platform::showMessage(refusal, platform::MsgType::Warning);
            }
            child.KYOYULOCK = copied == 1 ? rec.KYOYULOCK : 0;
            m_list.UpdateDataListChildRecord(child);
            if (copied != 1) {
                break;
            }
        }
    }
    // A receive that did not take the share has put back what it marked on
    // it itself; a hold of another installation is never touched here.
    return result;
}

int TSharedDataTransfer::Send(TDataSentakuRec& rec, bool quiet) {
    if (rec.PASNAME.empty() || rec.LocalPath.empty()) {
        return 0;
    }
    TDataInfomation info(0, m_mounts);
    // Only the children that this installation received in this hold go back
    // (KYOYULOCK 1 on their rows): a child whose receive stopped or never
    // began is still the share's, and a child that another installation
    // holds is only a copy to look at here. The share's child folders are
    // never deleted: a folder without a local copy may hold the only copy.
    // The children go before the parent, so that a child that cannot go
    // keeps the whole held here and is sent with the next send.
    for (TDataListRec& child : rec.Children) {
        if (child.KYOYULOCK != 1 ||
            !platform::fileExists(platform::joinPath(info.AccessPath(child.LocalPath),
                                                     frameworkSettings().DataFile))) {
            continue;
        }
        if (info.CopyToShare(child.PASNAME, child.LocalPath, quiet) != 1) {
            return 0;
        }
        child.KYOYULOCK = 0;
        m_list.UpdateDataListChildRecord(child);
    }
    if (info.CopyToShare(rec.PASNAME, rec.LocalPath, quiet) != 1) {
        return 0;
    }
    rec.KYOYULOCK = 0;
    m_list.UpdateDataListRecord(rec);
    return 1;
}

}  // namespace rendo
