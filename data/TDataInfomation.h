#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/TDataInfomationRec.h"
#include "platform/MountTable.h"

namespace rendo {

class TDM;

// The dataset information file in each dataset folder. Its file operations act
// only in stand-alone mode; in client/server mode the same facts come from the
// data list and the database server.
//
// A folder may be given by its universal name (a shared folder as the data
// list registers it, "//fs/share/yamada"): its files are reached through the
// mount that shows it on this machine.
class TDataInfomation {
public:
    static constexpr std::string_view kStatusSection = "DATASTS";
    static constexpr std::string_view kInfoSection = "DATAINFO";

    // Dataset status codes.
    static constexpr int kNeverOpened = 0;
    static constexpr int kClosed = 1;
    static constexpr int kInUse = 2;
    static constexpr int kLocked = 3;
    static constexpr int kPasting = 7;  // shared data in transfer
    static constexpr int kDamaged = 10;
    // Why a damaged share is not received, one line per sentence.
    static constexpr const char* kShareDamagedText =
        "共有サーバー上のデータが破損しているため、共有データの取得を中止します。\n"
        "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。";
    // Share status codes.
    static constexpr int kShareAtHome = 1;
    static constexpr int kShareReceived = 2;

    // The mounts of this machine are read when first needed.
    explicit TDataInfomation(int serverMode) : m_serverMode(serverMode) {}
    // With a given mount table (tests, or a caller that has read it already).
    TDataInfomation(int serverMode, platform::MountTable mounts)
        : m_serverMode(serverMode), m_mounts(std::move(mounts)) {}

    // The information file of a folder: the dataset file name with ".ini".
    static std::string IniFilePath(std::string_view folder);
    // Display name of a status code ("使用中"); "状態不明" for an unknown one.
    static std::string StatusName(int status);

    const platform::MountTable& Mounts();
    // Where the files of a folder are reached on this machine.
    std::string AccessPath(std::string_view folder);

    // The state and particulars of the dataset in `folder`. Stand-alone: from
    // its information file (written first by opening and closing the dataset
    // when a local folder holds the database only); false when the folder
    // holds neither file or the file cannot be read. Mode 1: a lock from the
    // data list, else the dataset itself and whether the server has it
    // attached. An empty folder is true with the defaults.
    bool ReadIniFile(TDM& dm, std::string_view host, std::string_view folder,
                     TDataInfomationRec& rec);

    // Why the information file of `folder` cannot be read (its bytes are no
    // text, it is not a file, it may not be read), or "" when it can or is
    // not there. Stand-alone mode only: in any other mode "". A dataset
    // whose file says nothing trustworthy is not to be opened for work, which
    // would rewrite the file and lose its share state.
    std::string InfoFileProblem(std::string_view folder);

    // Fills the record from the dataset that the data module has open, in the
    // dataset transaction (joined or its own). A database error is reported and
    // gives false; an unknown table or column (dynamic SQL error 335544569)
    // passes to the caller as db::FbError, as does a failure of the record's
    // settings that the caller must see.
    bool GetDataInfoRec(TDM& dm, TDataInfomationRec& rec);

    // Rewrites one section (kStatusSection or kInfoSection) or, with an empty
    // name, both, from the record: the section is erased and every key written;
    // OPCODE/OPERATOR and SHARE_OPCODE/SHARE_OPERATOR only when their code is
    // not 0. Stand-alone mode only; in any other mode nothing is written.
    // Throws platform::IniError when the file cannot be written.
    void WriteIniFile(std::string_view folder, std::string_view section,
                      const TDataInfomationRec& rec);
    // Takes the share status and its operator from the folder's file into the
    // record, so that rewriting the file from the dataset keeps a working
    // copy marked as received until it is sent back.
    void KeepShareStatus(std::string_view folder, TDataInfomationRec& rec);
    // Writes STATUS (SHARE_STATUS): 1 removes the operator keys, any other
    // value writes the logged-on operator into them. Stand-alone mode only.
    // Throws platform::IniError when the file cannot be written (a folder
    // that is gone).
    void SetStatus(std::string_view folder, int status);
    void SetShareStatus(std::string_view folder, int shareStatus);

    // Receives a shared dataset into a local folder: 1 copied, 0 not copied,
    // -1 refused (the share is damaged, received elsewhere or gone, or local
    // work that was not sent back was not to be overwritten). Every dataset
    // file travels together and a failed copy leaves the local files as they
    // were; the share's status is never left "in transfer". Unless quiet, a
    // refusal that the user must see raises EDataModuleError with its message.
    int CopyFromShare(std::string_view share, std::string_view local, bool quiet);
    // The same, handing the refusal's message to the caller instead of raising.
    int CopyFromShare(std::string_view share, std::string_view local, bool quiet,
                      std::string& refusal);
    // Whether the last CopyFromShare was refused because the user (or the
    // quiet flag) kept local work that was not sent back.
    bool LocalWorkKept() const { return m_localWorkKept; }
    // Sends a local working copy back to its share: 1 copied, 0 not copied
    // (the share keeps its previous files, both sides stay "received").
    int CopyToShare(std::string_view share, std::string_view local, bool quiet);
    // Whether a local folder holds a received dataset that was not sent back.
    bool HasUnsentWork(std::string_view local);

    // The operator's right to the dataset of a folder that is not open: asked
    // on a connection of its own, the dataset module's connection untouched.
    bool IsUseData(TDM& dm, std::string_view folder);

    // Folder operations that refuse an empty path, the system folder and the
    // root with the framework's message. False when refused or failed.
    bool DeleteFolder(std::string_view folder);
    bool RenameFolder(std::string_view from, std::string_view to);
    bool CopyFolder(std::string_view from, std::string_view to);
    bool MoveFolder(std::string_view from, std::string_view to);

private:
    bool readInfoFile(const std::string& folder, TDataInfomationRec& rec);
    bool readServerState(TDM& dm, std::string_view host, std::string_view folder,
                         TDataInfomationRec& rec);
    void writeStatus(std::string_view folder, std::string_view key, std::string_view codeKey,
                     std::string_view nameKey, int value);
    bool trySetStatus(std::string_view folder, int status);
    bool trySetShareStatus(std::string_view folder, int shareStatus);

    int m_serverMode;
    std::optional<platform::MountTable> m_mounts;
    bool m_localWorkKept = false;
};

}  // namespace rendo
