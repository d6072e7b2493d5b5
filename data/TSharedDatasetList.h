#pragma once

#include <string>
#include <vector>

namespace rendo {

class TDM;
class TDataInfomation;

// A dataset kept on a network share, by its universal name.
struct TSharedDataset {
    std::string Folder;  // "//fs/share/yamada"
    std::string Name;    // its list name, else its trade name
    std::string Code;
    int Nendo = 0;
    std::string PeriodText;
    int ShareStatus = 1;  // 2: received by an installation
};

// The datasets on the network shares mounted here: every share folder and
// each of its subfolders that holds a dataset database, in folder order.
class TSharedDatasetList {
public:
    static std::vector<TSharedDataset> Find(TDM& dm, TDataInfomation& info);
};

}  // namespace rendo
