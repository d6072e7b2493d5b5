#include "platform/MountTable.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using rendo::platform::MountTable;

namespace {

// A machine with a local root, a Samba share on /mnt/fs, an NFS export seen
// under a folder with a blank, a part of an sshfs file system, and a local
// disk mounted inside the share's folder (which hides the share there).
constexpr const char* kMountinfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 0:40 / /mnt/fs rw,relatime shared:20 - cifs //fs/share rw,vers=3.0\n"
    "31 22 0:41 / /srv/nfs\\040data rw - nfs4 nas:/export rw\n"
    "32 22 0:42 /home/keiri /mnt/remote rw - fuse.sshfs keiri@host: rw\n"
    "33 30 8:2 / /mnt/fs/local rw - ext4 /dev/sdb1 rw\n"
    "garbage line\n";

TEST(MountTable, NetworkPathsAndTheirUniversalNames) {
    const MountTable table = MountTable::parse(kMountinfo);
    ASSERT_EQ(table.mounts().size(), 5u) << "the malformed line is skipped";
    struct Case {
        const char* path;
        bool network;
        const char* universal;
    } const cases[] = {
        {"/home/keiri/data/0001", false, "/home/keiri/data/0001"},
        {"/mnt/fs", true, "//fs/share"},
        {"/mnt/fs/yamada/", true, "//fs/share/yamada"},
        {"/mnt/fs/./kojin/../yamada", true, "//fs/share/yamada"},
        {"/mnt/fsx/yamada", false, "/mnt/fsx/yamada"},
        {"/srv/nfs data/kaisha", true, "nas:/export/kaisha"},
        {"/mnt/remote/x", true, "keiri@host:/home/keiri/x"},
        {"/mnt/fs/local/copy", false, "/mnt/fs/local/copy"},
        {"relative/path", false, "relative/path"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(table.isNetworkPath(c.path), c.network);
        EXPECT_EQ(table.universalName(c.path), c.universal);
    }
}

TEST(MountTable, AUniversalNameIsReachedThroughTheMountThatShowsIt) {
    const MountTable table = MountTable::parse(kMountinfo);
    EXPECT_EQ(table.localPath("//fs/share/yamada"), "/mnt/fs/yamada");
    EXPECT_EQ(table.localPath("//fs/share/"), "/mnt/fs");
    EXPECT_EQ(table.localPath("nas:/export/kaisha"), "/srv/nfs data/kaisha");
    EXPECT_EQ(table.localPath("//fs/sharex/yamada"), "//fs/sharex/yamada") << "not mounted";
    EXPECT_EQ(table.localPath("/home/keiri"), "/home/keiri") << "a local path stays";
    for (const char* path : {"/mnt/fs/yamada", "/srv/nfs data/kaisha/2024"}) {
        EXPECT_EQ(table.localPath(table.universalName(path)), path) << "round trip";
    }
}

// The same share mounted once more, and that mount hidden by a local disk
// mounted over it: the share is reached through the mount still in view, and
// a folder of the share that a local disk hides is reached through none.
TEST(MountTable, AMountHiddenByAnotherIsNoWayToItsShare) {
    const MountTable table = MountTable::parse(std::string(kMountinfo) +
                                               "40 22 0:43 / /media/fs rw - cifs //fs/share rw\n"
                                               "41 22 8:3 / /media/fs rw - ext4 /dev/sdc1 rw\n");
    EXPECT_EQ(table.localPath("//fs/share/yamada"), "/mnt/fs/yamada");
    EXPECT_EQ(table.localPath("//fs/share/local/copy"), "//fs/share/local/copy");
}

TEST(MountTable, TheProcessTableTakesExtraMountsFromTheEnvironment) {
    const rendo::test::TempDir dir;
    const std::string extra =
        dir.write("mounts", "90 22 0:90 / " + dir.file("share") + " rw - cifs //sample/share rw\n");
    EXPECT_FALSE(MountTable::current().isNetworkPath(dir.file("share/a")));
    const rendo::test::ScopedEnv env("RENDO_MOUNTINFO", extra);
    const MountTable table = MountTable::current();
    EXPECT_TRUE(table.isNetworkPath(dir.file("share/a")));
    EXPECT_EQ(table.universalName(dir.file("share/a")), "//sample/share/a");
    EXPECT_FALSE(table.isNetworkPath(dir.path()));
}

}  // namespace
