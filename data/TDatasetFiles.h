#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rendo {

// The files of one dataset in its folder: the database and everything named
// like it (hmacc.fdb, hmacc.ini, hmacc.fbk, ...), which always travel
// together.
class TDatasetFiles {
public:
    // The names (not paths) of the dataset's files in a folder, sorted;
    // folders are never among them.
    static std::vector<std::string> Names(std::string_view folder);

    // Copies every dataset file of `from` into `to` as one piece: the files
    // are first copied under temporary names into a hidden folder inside `to`
    // and written to disk, and only when all of them are there are they
    // renamed into place. A copy that fails half-way (the source gone, the
    // target full) removes what it made and leaves every file of `to` as it
    // was. `to` must exist. False with the reason in `error` on failure,
    // also when `from` holds no dataset file.
    static bool CopyWhole(std::string_view from, std::string_view to, std::string& error);

    // Removes a dataset folder with everything in it; false when something stays.
    static bool RemoveFolder(std::string_view folder);
};

}  // namespace rendo
