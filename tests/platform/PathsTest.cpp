/*
 * Checks the path helpers: joining with one delimiter between the parts, trimming and adding
 * trailing delimiters, splitting a path into folder and file name, replacing an extension, and
 * making a folder together with its parents.
 */
#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "tests/support/TempDir.h"

using namespace rendo::platform;

TEST(Paths, BuildAndNormalise) {
    EXPECT_EQ(joinPath("/var/lib", "holmenzaimu"), "/var/lib/holmenzaimu");
    // Delimiters on both sides of the join collapse into one, so a leading delimiter on the second
    // part does not make it absolute.
    EXPECT_EQ(joinPath("/var/lib/", "/holmenzaimu"), "/var/lib/holmenzaimu");
    EXPECT_EQ(joinPath("", "x.ini"), "x.ini");
    EXPECT_EQ(withoutTrailingDelimiter("/data/0012//"), "/data/0012");
    EXPECT_EQ(withoutTrailingDelimiter("/"), "/") << "the root keeps its delimiter";
    EXPECT_EQ(withTrailingDelimiter("/data"), "/data/");
    EXPECT_EQ(withTrailingDelimiter("/data/"), "/data/");
    EXPECT_EQ(extractFileDir("/home/u/test.xml"), "/home/u");
    EXPECT_EQ(extractFileDir("test.xml"), "");
    EXPECT_EQ(extractFileDir("/test.xml"), "/");
    EXPECT_EQ(extractFileName("/home/u/"), "");
    EXPECT_EQ(changeFileExt("/d/hmacc.fdb", ".ini"), "/d/hmacc.ini");
    // The dot in the folder name is not taken for an extension, so the new one is added to the
    // bare file name.
    EXPECT_EQ(changeFileExt("/d.x/hmacc", ".ini"), "/d.x/hmacc.ini");
}

TEST(Paths, MakeFolderCreatesParentsButNeverARoot) {
    rendo::test::TempDir dir;
    const std::string deep = joinPath(dir.path(), "a/b/c");
    EXPECT_TRUE(makeFolder(deep));
    EXPECT_TRUE(dirExists(deep));
    EXPECT_TRUE(makeFolder(deep)) << "an existing folder is success";
    // The root and an empty path are refused even though the root exists, unlike the existing
    // folder above.
    EXPECT_FALSE(makeFolder("/"));
    EXPECT_FALSE(makeFolder(""));
    dir.write("file", "x");
    EXPECT_FALSE(makeFolder(joinPath(dir.path(), "file/sub"))) << "a file in the way";
}
