#pragma once

#include <string>
#include <string_view>

namespace rendo {

// Where a dataset stands in the data list: its record number, its child number
// (0 for a parent) and, for a local working folder, the child folder's name.
struct TDataListKey {
    int Rec = 0;
    int RowNo = 0;
    std::string ChildFolder;
};

// Reads the list position back from a local working folder. Such a folder lies
// under the system data folder and is named after the list row:
// .../data/0012 for row 12, .../data/0012/<child folder> for a child dataset
// (CB_DATA for cash-book data). Blanks are removed, the path is split at each
// delimiter, and after the first element DATA or CB_DATA (any case) come REC
// and the child folder, whose number is ROWNO; a missing or non-numeric
// element gives 0.
TDataListKey SplitLocalDataPath(std::string_view path);

// The local working folder of list row `rec` under the system data folder
// (row 12: <sysDataDir>/0012), the folder SplitLocalDataPath reads back.
std::string LocalDataFolder(std::string_view sysDataDir, int rec);

}  // namespace rendo
