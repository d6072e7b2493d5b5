/*
 * Tests how KnownFolders picks folders from environment variables, XDG user settings and the home
 * folder. ScopedEnv sets or clears each variable for the scope that holds it.
 */
#include <gtest/gtest.h>

#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "tests/support/TempDir.h"

using namespace rendo::platform;
using rendo::test::ScopedEnv;
using rendo::test::TempDir;

TEST(KnownFolders, CommonApplicationDataFollowsItsOverrides) {
    TempDir dir;
    {
        // A trailing slash is given, and the result is expected without it.
        ScopedEnv common("RENDO_COMMON_APPDATA", dir.path() + "/");
        EXPECT_EQ(KnownFolders::commonAppData("holmenzaimu"), dir.path());
    }
    // With the override cleared, the lookup falls to XDG_DATA_HOME and then to HOME/.local/share.
    ScopedEnv common("RENDO_COMMON_APPDATA", nullptr);
    {
        ScopedEnv data("XDG_DATA_HOME", dir.file("share"));
        EXPECT_EQ(KnownFolders::commonAppData("no-such-product-folder"), dir.file("share"));
    }
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", dir.path());
    EXPECT_EQ(KnownFolders::commonAppData("no-such-product-folder"), dir.file(".local/share"));
}

TEST(KnownFolders, DocumentsFromEnvironmentUserDirsOrHome) {
    TempDir dir;
    ScopedEnv home("HOME", dir.path());
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv docsEnv("XDG_DOCUMENTS_DIR", nullptr);
    // The documents fallbacks run from the home folder, to a Documents folder, to the
    // user-dirs.dirs entry with $HOME expanded, to the variable itself.
    EXPECT_EQ(KnownFolders::documents(), dir.path()) << "no Documents folder: the home folder";
    makeFolder(dir.file("Documents"));
    EXPECT_EQ(KnownFolders::documents(), dir.file("Documents"));
    dir.write(".config/user-dirs.dirs", "# xdg\nXDG_DOCUMENTS_DIR=\"$HOME/文書\"\n");
    EXPECT_EQ(KnownFolders::documents(), dir.file("文書"));
    ScopedEnv docs("XDG_DOCUMENTS_DIR", "/srv/docs/");
    EXPECT_EQ(KnownFolders::documents(), "/srv/docs");
}

TEST(KnownFolders, TempComesFromTempThenTmpdir) {
    ScopedEnv temp("TEMP", nullptr);
    ScopedEnv tmpdir("TMPDIR", "/var/tmp/");
    // TEMP is unset here, so TMPDIR is used with its trailing slash dropped.
    EXPECT_EQ(KnownFolders::temp(), "/var/tmp");
    ScopedEnv temp2("TEMP", "/tmp/x");
    EXPECT_EQ(KnownFolders::temp(), "/tmp/x");
    EXPECT_EQ(KnownFolders::system(), "/usr/lib");
    EXPECT_FALSE(KnownFolders::programFile().empty());
}
