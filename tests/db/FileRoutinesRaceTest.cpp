// The server's file routines against a folder that is swapped for a link to
// the outside while they run: every step below the data folder is opened
// without following links, so no swap can lead a copy, a new folder or a
// deletion out of the data folders.

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "server/DataFolderGuard.h"
#include "server/FileRoutines.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using rendo::server::DataFolderGuard;

TEST(FileRoutinesRace, AFolderSwappedForALinkNeverLeadsOut) {
    rendo::test::TempDir root;
    const fs::path data = root.file("data");
    const fs::path outside = root.file("outside");
    fs::create_directories(data / "swap");
    fs::create_directories(data / "0001");
    fs::create_directories(outside);
    std::ofstream(data / "0001" / "hmacc.fdb") << "dataset";
    std::ofstream(outside / "victim.txt") << "not to be deleted";
    fs::create_directory_symlink(outside, data / "link");
    // The real folder keeps its handle while its name changes.
    const int real = ::open((data / "swap").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(real, 0);

    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        const std::string a = (data / "swap").native();
        const std::string b = (data / "link").native();
        while (!stop) {
            if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
                ++swaps;
            }
        }
    });

    const DataFolderGuard guard({data.native()});
    const std::string source = (data / "0001" / "hmacc.fdb").native();
    const std::string through = (data / "swap").native();
    int done = 0;
    for (int i = 0; i < 3000; ++i) {
        ::close(::openat(real, "victim.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        done += rendo::server::fileOperation(guard, "FCOPY", source, through + "/planted.fdb");
        done += rendo::server::directoryTest(guard, "MKDIR", through + "/made" + std::to_string(i));
        done += rendo::server::fileOperation(guard, "FDEL", through + "/victim.txt", {});
    }
    stop = true;
    swapper.join();
    ::close(real);

    ASSERT_GT(swaps.load(), 1000) << "the folder was swapped while the routines ran";
    EXPECT_GT(done, 0) << "the routines still work inside the data folder";
    EXPECT_TRUE(fs::exists(outside / "victim.txt")) << "deleted outside the data folders";
    EXPECT_FALSE(fs::exists(outside / "planted.fdb")) << "copied outside the data folders";
    int made = 0;
    for (const auto& item : fs::directory_iterator(outside)) {
        made += item.path().filename().native().rfind("made", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(made, 0) << "folders made outside the data folders";
}

}  // namespace
