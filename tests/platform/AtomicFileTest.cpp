/*
 * Exercises writeFileAtomically, appendFileAtomically and readFileBytes on real files inside a
 * fresh TempDir per test. The tests cover writing through symbolic links, refusing targets that
 * are not regular files, keeping file modes, honouring the umask, concurrent appends from forked
 * processes, and names at the file name limit. Several tests count directory entries afterwards,
 * which only works because each TempDir starts empty. That count shows no temporary file was left
 * behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/AtomicFile.h"
#include "tests/support/TempDir.h"

namespace rendo::platform {
namespace {

using test::TempDir;

// Uses lstat rather than stat so a link reports its own type instead of its target's. If the call
// fails, a non-fatal expectation is recorded and the zero-initialised mode 0 is returned.
mode_t modeOf(const std::string& path) {
    struct stat entry {};
    EXPECT_EQ(::lstat(path.c_str(), &entry), 0) << path;
    return entry.st_mode;
}

TEST(AtomicFile, ALinkIsWrittenThroughToItsTargetAndStaysALink) {
    const TempDir dir;
    std::filesystem::create_directories(dir.file("elsewhere"));
    const std::string target = dir.write("elsewhere/real.xml", "old");
    // The relative case resolves from the link's folder, dir, so "elsewhere/real.xml" names the
    // same file as the absolute path.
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
        // The previous iteration left link.xml behind, and create_symlink fails on an existing
        // name.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(c.linkText, link);
        writeFileAtomically(link, std::string("new ") + c.what);
        // A plain rename onto the link's path would turn it into a regular file; the write must go
        // to the target and leave the link in place.
        EXPECT_TRUE(S_ISLNK(modeOf(link)));
        EXPECT_EQ(readFileBytes(target), std::string("new ") + c.what);
    }
    // A link to a name that does not exist yet creates that file.
    const std::string dangling = dir.file("dangling.xml");
    std::filesystem::create_symlink(dir.file("elsewhere/later.xml"), dangling);
    writeFileAtomically(dangling, "made");
    EXPECT_EQ(readFileBytes(dir.file("elsewhere/later.xml")), "made");
    EXPECT_TRUE(S_ISLNK(modeOf(dangling)));
    // Exactly two entries, real.xml and later.xml, means nothing temporary was left beside the
    // target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("elsewhere")), {}), 2)
        << "no temporary file is left";
}

TEST(AtomicFile, AnythingButARegularFileOrANewNameIsRefusedAndLeftAsItWas) {
    const TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(dir.file("folder"));
    std::filesystem::create_symlink(fifo, dir.file("link-to-pipe"));
    // The paths are a FIFO, a directory, a link to the FIFO and a character device. None of them
    // is a regular file or a missing name.
    for (const std::string& path :
         {fifo, dir.file("folder"), dir.file("link-to-pipe"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        const mode_t before = modeOf(path);
        EXPECT_THROW(writeFileAtomically(path, "x"), std::system_error);
        // An unchanged mode shows the path was not replaced by a regular file before the error.
        EXPECT_EQ(modeOf(path), before);
    }
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));
    // Three entries are pipe, folder and link-to-pipe, so a refused write left no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST(AtomicFile, PermissionsAreKeptWithoutTheSetIdBits) {
    const TempDir dir;
    const std::string file = dir.write("script", "old");
    // 06750 is setuid, setgid and 0750. After rewriting, only the 0750 permission bits survive.
    ASSERT_EQ(::chmod(file.c_str(), 06750), 0);
    writeFileAtomically(file, "new");
    EXPECT_EQ(modeOf(file) & 07777, 0750u);
    // For a new file the requested mode 04640 is stripped of setuid the same way, giving 0640.
    writeFileAtomically(dir.file("fresh"), "new", 04640);
    EXPECT_EQ(modeOf(dir.file("fresh")) & 07777, 0640u);
}

TEST(AtomicFile, ANewFileFollowsTheUmaskAndAnExistingOneKeepsItsMode) {
    const TempDir dir;
    const std::string existing = dir.write("existing", "old");
    ASSERT_EQ(::chmod(existing.c_str(), 0644), 0);
    struct Case {
        mode_t umask;
        unsigned fresh;  // the mode of a new file
    } const cases[] = {{077, 0600u}, {022, 0644u}, {002, 0664u}, {027, 0640u}};
    // Setting 022 here only captures the caller's umask so it can be restored.
    const mode_t saved = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.umask);
        ::umask(c.umask);
        const std::string fresh = dir.file("fresh-" + std::to_string(c.umask));
        writeFileAtomically(fresh, "new");
        appendFileAtomically(dir.file("log-" + std::to_string(c.umask)), "entry\n");
        writeFileAtomically(existing, "new");
        ::umask(saved);
        EXPECT_EQ(modeOf(fresh) & 07777, c.fresh);
        EXPECT_EQ(modeOf(dir.file("log-" + std::to_string(c.umask))) & 07777, c.fresh);
        // The existing file stays 0644 even under umask 077, which would give a new file 0600.
        EXPECT_EQ(modeOf(existing) & 07777, 0644u);
    }
}

TEST(AtomicFile, AppendsOfSeveralProcessesAtOnceAllArrive) {
    const TempDir dir;
    const std::string log = dir.file("error.log");
    // 8 processes times 40 entries gives 320 lines, each ending in one newline.
    constexpr int kProcesses = 8;
    constexpr int kEntries = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int e = 0; e < kEntries; ++e) {
                appendFileAtomically(log, std::to_string(p) + " " + std::to_string(e) + "\n");
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A missing log reads as an empty string, so the count is 0 and the check fails rather than
    // crashing.
    const std::string text = readFileBytes(log).value_or("");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kProcesses * kEntries);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "a temporary file was left";
}

TEST(AtomicFile, ANameAtTheFileNameLimitCanBeWritten) {
    const TempDir dir;
    // Together with ".xml" the name is exactly NAME_MAX bytes, leaving no room for any suffix.
    // Writing twice covers both creating the file and replacing it.
    const std::string name(NAME_MAX - 4, 'n');
    const std::string file = dir.file(name + ".xml");
    writeFileAtomically(file, "first");
    writeFileAtomically(file, "second");
    EXPECT_EQ(readFileBytes(file), "second");
}

}  // namespace
}  // namespace rendo::platform
