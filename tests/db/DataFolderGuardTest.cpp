// The data folders that a server installation names in its Firebird root,
// read by the server routines when no folders are given in the environment.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/StringUtil.h"
#include "server/DataFolderGuard.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

TEST(DataFolderGuard, ReadsTheRootsListOfDataFolders) {
    namespace fs = std::filesystem;
    rendo::test::TempDir root;
    const std::string data = root.file("data");
    const std::string other = root.file("other place");
    fs::create_directories(data);
    fs::create_directories(other);
    const std::vector<std::string> lines = {
        "# data folders of this server\r",
        "\r",
        "  " + data + "\t\r",
        "   # " + root.file("commented"),
        other,
        root.file("missing"),
        "relative/folder",
    };
    root.write("data-folders.conf", rendo::platform::join(lines, "\n"));
    rendo::test::ScopedEnv noEnvironment("RENDO_DATA_ROOTS", nullptr);
    const auto guard = rendo::server::DataFolderGuard::fromConfiguration(root.path());
    // Blanks and line ends around a folder are not part of it; comment lines,
    // folders that do not exist and relative names are dropped.
    EXPECT_EQ(guard.folders(), (std::vector<fs::path>{fs::canonical(data), fs::canonical(other)}));
    fs::create_directories(data + "/0001");
    EXPECT_TRUE(guard.open(data + "/0001/hmacc.fdb", false));
    EXPECT_FALSE(guard.open(root.file("data-folders.conf"), false));
}
