#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/AtomicFile.h"
#include "tests/support/TempDir.h"

namespace rendo::platform {
namespace {

using test::TempDir;

mode_t modeOf(const std::string& path) {
    struct stat entry {};
    EXPECT_EQ(::lstat(path.c_str(), &entry), 0) << path;
    return entry.st_mode;
}

TEST(AtomicFile, ALinkIsWrittenThroughToItsTargetAndStaysALink) {
    const TempDir dir;
    std::filesystem::create_directories(dir.file("elsewhere"));
    const std::string target = dir.write("elsewhere/real.xml", "old");
    struct Case {
        const char* what;
        std::string linkText;
    } const cases[] = {
        {"absolute link", target},
        {"relative link, counted from the link's folder", "elsewhere/real.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string link = dir.file("link.xml");
        std::filesystem::remove(link);
        std::filesystem::create_symlink(c.linkText, link);
        writeFileAtomically(link, std::string("new ") + c.what);
        EXPECT_TRUE(S_ISLNK(modeOf(link)));
        EXPECT_EQ(readFileBytes(target), std::string("new ") + c.what);
    }
    // A link to a name that does not exist yet creates that file.
    const std::string dangling = dir.file("dangling.xml");
    std::filesystem::create_symlink(dir.file("elsewhere/later.xml"), dangling);
    writeFileAtomically(dangling, "made");
    EXPECT_EQ(readFileBytes(dir.file("elsewhere/later.xml")), "made");
    EXPECT_TRUE(S_ISLNK(modeOf(dangling)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("elsewhere")), {}), 2)
        << "no temporary file is left";
}

TEST(AtomicFile, AnythingButARegularFileOrANewNameIsRefusedAndLeftAsItWas) {
    const TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(dir.file("folder"));
    std::filesystem::create_symlink(fifo, dir.file("link-to-pipe"));
    for (const std::string& path :
         {fifo, dir.file("folder"), dir.file("link-to-pipe"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        const mode_t before = modeOf(path);
        EXPECT_THROW(writeFileAtomically(path, "x"), std::system_error);
        EXPECT_EQ(modeOf(path), before);
    }
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST(AtomicFile, PermissionsAreKeptWithoutTheSetIdBits) {
    const TempDir dir;
    const std::string file = dir.write("script", "old");
    ASSERT_EQ(::chmod(file.c_str(), 06750), 0);
    writeFileAtomically(file, "new");
    EXPECT_EQ(modeOf(file) & 07777, 0750u);
    writeFileAtomically(dir.file("fresh"), "new", 04640);
    EXPECT_EQ(modeOf(dir.file("fresh")) & 07777, 0640u);
}

TEST(AtomicFile, ANameAtTheFileNameLimitCanBeWritten) {
    const TempDir dir;
    const std::string name(NAME_MAX - 4, 'n');
    const std::string file = dir.file(name + ".xml");
    writeFileAtomically(file, "first");
    writeFileAtomically(file, "second");
    EXPECT_EQ(readFileBytes(file), "second");
}

}  // namespace
}  // namespace rendo::platform
