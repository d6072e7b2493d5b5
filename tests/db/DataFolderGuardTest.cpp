// The data folders that a server installation names in its Firebird root,
// read by the server routines when no folders are given in the environment.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/StringUtil.h"
#include "server/DataFolderGuard.h"
#include "server/FileRoutines.h"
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

// A copy made by the file routines (the rebuild's safety copy and its way
// back) may be read by whom the original may be read, never written by more:
// the data server's group holds the users of the program, who change the
// data through the server only.
TEST(FileRoutines, ACopyHasTheOriginalsPermissionsAndNoneForOthers) {
    namespace fs = std::filesystem;
    rendo::test::TempDir root;
    const std::string data = root.file("data");
    fs::create_directories(data);
    const rendo::server::DataFolderGuard guard({data});
    struct Case {
        fs::perms original;
        fs::perms copy;
    } const cases[] = {
        {fs::perms(0640), fs::perms(0640)}, {fs::perms(0600), fs::perms(0600)},
        {fs::perms(0660), fs::perms(0660)}, {fs::perms(0644), fs::perms(0640)},
        {fs::perms(0777), fs::perms(0660)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.original));
        const std::string original = root.write("data/hmacc.fdb", "dataset");
        fs::permissions(original, c.original);
        const std::string copy = data + "/hmacc.fd_";
        ASSERT_EQ(rendo::server::fileOperation(guard, "FCOPY", original, copy), 1);
        EXPECT_EQ(fs::status(copy).permissions(), c.copy);
        fs::remove(original);
        fs::remove(copy);
    }
}
