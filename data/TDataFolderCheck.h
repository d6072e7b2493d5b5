#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "data/DataModuleHooks.h"
#include "data/TDataInfomation.h"
#include "data/TDataInfomationRec.h"

namespace rendo {

class TDM;

// Whether a dataset folder may be taken by the data selection dialog: its
// state (with the state window "選択データの状態" for a state that refuses),
// and the folder check that the selection and the restore-on-cancel rule run.
//
// While it lives it watches the data module's data-check hook, so that a
// refused state counts as damage when the hook found damage meanwhile.
class TDataFolderCheck {
public:
    // Results of CheckFolder.
    static constexpr int kDataPresent = 1;
    static constexpr int kNoData = 0;
    static constexpr int kRefused = -1;
    static constexpr int kDamaged = -3;

    static constexpr const char* kNoDatasetHere = "このフォルダには財務データがありません。\n";

    TDataFolderCheck(TDM& dm, TDataInfomation& info);
    ~TDataFolderCheck();
    TDataFolderCheck(const TDataFolderCheck&) = delete;
    TDataFolderCheck& operator=(const TDataFolderCheck&) = delete;

    // The state of the dataset in `folder` (0 with `warn` and a message when
    // the folder holds no database, 1 without `warn`). With `box`, a state that
    // selection refuses shows the state window. `rec` receives the state read.
    int DatasetState(std::string_view folder, bool warn, bool box, TDataInfomationRec& rec);
    int DatasetState(std::string_view folder, bool warn, bool box);
    // 1 data present, 0 no data, -1 refused, -3 damaged.
    int CheckFolder(std::string_view folder);

    // Whether the state is accepted for selection in the current mode.
    static bool Accepted(int status);
    // The state window for a state that refuses, naming the state's operator.
    static void ShowRefusedState(std::string_view folder, const TDataInfomationRec& rec);
    // The login code of an operator code (0 for none).
    static int LoginCode(int operatorCode);

    // Whether the last verification by the data-check hook was of `folder`
    // and found it damaged. Every verification starts clean, so damage found
    // in one dataset never marks another.
    bool DamageFound(std::string_view folder) const;
    // Runs the data-check hook on a folder (forced); true when damage was found.
    bool RunDataCheck(std::string_view folder, bool quiet);

private:
    TDM& m_dm;
    TDataInfomation& m_info;
    TDataCheckHook m_previousHook;
    // The last verification: its folder and whether it found damage.
    struct TVerification {
        std::string folder;
        bool damaged = false;
    };
    std::shared_ptr<TVerification> m_last = std::make_shared<TVerification>();
};

}  // namespace rendo
