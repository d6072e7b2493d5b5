/*
 * Lists the datasets on network mounts. On each network-type mount, the mount point itself and
 * each direct subfolder not starting with a dot count when they hold the data file. Each one is
 * recorded under its universal name. The names are sorted and made unique, then each folder's
 * information file fills the name, code, year, period and share status. A folder whose information
 * cannot be read is still listed, with only Folder set.
 */
#include "data/TSharedDatasetList.h"

#include <algorithm>
#include <filesystem>

#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataSentakuListCtl.h"
#include "platform/FrameworkSettings.h"
#include "platform/MountTable.h"
#include "platform/Paths.h"

namespace rendo {

namespace fs = std::filesystem;
using platform::frameworkSettings;

std::vector<TSharedDataset> TSharedDatasetList::Find(TDM& dm, TDataInfomation& info) {
    const auto& settings = frameworkSettings();
    std::vector<std::string> folders;
    for (const platform::MountTable::Mount& mount : info.Mounts().mounts()) {
        // Mounts of local file system types are never searched.
        if (!platform::MountTable::isNetworkType(mount.fsType)) {
            continue;
        }
        const std::string universal = info.Mounts().universalName(mount.mountPoint);
        auto consider = [&](const std::string& local, const std::string& name) {
            if (platform::fileExists(platform::joinPath(local, settings.DataFile))) {
                folders.push_back(name);
            }
        };
        consider(mount.mountPoint, universal);
        std::error_code error;
        for (fs::directory_iterator it(mount.mountPoint, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code typeError;
            const std::string name = it->path().filename().string();
            if (it->is_directory(typeError) && !name.empty() && name.front() != '.') {
                consider(it->path().string(), platform::joinPath(universal, name));
            }
        }
    }
    std::sort(folders.begin(), folders.end());
    // Two mounts of the same share yield the same universal names; after the sort, unique keeps
    // one entry of each.
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    std::vector<TSharedDataset> out;
    for (const std::string& folder : folders) {
        TSharedDataset dataset;
        dataset.Folder = folder;
        TDataInfomationRec state;
        if (info.ReadIniFile(dm, settings.Sys.DbHostName, folder, state)) {
            // The list name is used when set, else the trade name.
            dataset.Name = state.DATALISTNAME.empty() ? state.SHOUGOU : state.DATALISTNAME;
            dataset.Code = state.CODE;
            dataset.Nendo = state.NENDO;
            dataset.PeriodText = TDataSentakuListCtl::PeriodText(state.KISHU, state.KIMATU);
            dataset.ShareStatus = state.SHARE_STATUS;
        }
        out.push_back(dataset);
    }
    return out;
}

}  // namespace rendo
