/*
 * Lists, copies and removes the files of one dataset in a folder. Names picks files by the stem of
 * the configured data file. CopyWhole builds on Names: it copies each file into a hidden staging
 * folder and syncs it, then renames them all into place. RemoveFolder refuses empty and root paths
 * before deleting a tree.
 */
#include "data/TDatasetFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

#include "platform/FrameworkSettings.h"
#include "platform/Paths.h"

namespace rendo {

namespace fs = std::filesystem;

namespace {

// "hmacc" of the dataset file hmacc.fdb: every file whose name is it or
// begins with it and a point belongs to the dataset.
bool isDatasetFileName(const std::string& name) {
    // changeFileExt with an empty extension gives the stem, so for hmacc.fdb the stem is hmacc:
    // hmacc.ini and a bare hmacc match, hmaccX.fdb and "hmacc." do not.
    const std::string stem = platform::changeFileExt(platform::frameworkSettings().DataFile, "");
    return name == stem || (name.size() > stem.size() + 1 &&
                            name.compare(0, stem.size(), stem) == 0 && name[stem.size()] == '.');
}

void syncFile(const fs::path& path) {
    // Syncing each copy before any rename puts its contents on disk before it appears under its
    // final name; an open or fsync failure throws, so CopyWhole stops and clears the staging
    // folder.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const std::error_code error(errno, std::generic_category());
        if (fd >= 0) {
            ::close(fd);
        }
        throw fs::filesystem_error("fsync", path, error);
    }
    ::close(fd);
}

}  // namespace

std::vector<std::string> TDatasetFiles::Names(std::string_view folder) {
    std::vector<std::string> names;
    std::error_code error;
    // An unreadable folder or a failing step ends the listing quietly and returns the names
    // gathered so far, possibly none.
    for (fs::directory_iterator it(fs::path(folder), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // A link counts as a file: one that leads nowhere is a file that
        // cannot be read, not one that can be left behind.
        if (isDatasetFileName(name) && !it->is_directory(typeError)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool TDatasetFiles::CopyWhole(std::string_view from, std::string_view to, std::string& error) {
    const std::vector<std::string> names = Names(from);
    if (names.empty()) {
        error = std::string(from) + ": no dataset files";
        return false;
    }
    static std::atomic<int> counter{0};
    // The process id plus a static counter keep concurrent copies, in this process or another,
    // from sharing a staging folder.
    const fs::path staging = fs::path(to) / (".rendo-copy-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(++counter));
    try {
        fs::create_directory(staging);
        for (const std::string& name : names) {
            fs::copy_file(fs::path(from) / name, staging / name,
                          fs::copy_options::overwrite_existing);
            syncFile(staging / name);
        }
        for (const std::string& name : names) {
            fs::rename(staging / name, fs::path(to) / name);
        }
        fs::remove(staging);
        return true;
    } catch (const fs::filesystem_error& e) {
        error = e.what();
    }
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return false;
}

bool TDatasetFiles::RemoveFolder(std::string_view folder) {
    if (folder.empty() || platform::isRootPath(folder)) {
        return false;
    }
    std::error_code error;
    fs::remove_all(fs::path(folder), error);
    return !error && !fs::exists(fs::path(folder), error);
}

}  // namespace rendo
