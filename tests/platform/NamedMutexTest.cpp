// Named mutexes between programs, and the parent window without a display.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/NamedMutex.h"
#include "platform/ParentWindow.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using namespace rendo;
using platform::NamedMutex;

namespace {

// Pointing XDG_RUNTIME_DIR at the TempDir keeps the mutex files out of the shared runtime folder,
// and Folder() reports that folder.
TEST(NamedMutex, ANameExistsWhileAnotherHolderKeepsIt) {
    test::TempDir dir;
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
    EXPECT_EQ(NamedMutex::Folder(), dir.path());
    EXPECT_FALSE(NamedMutex::Exists("SORANIS_RENDO")) << "never made";
    {
        NamedMutex first;
        ASSERT_TRUE(first.Create("SORANIS_RENDO"));
        EXPECT_TRUE(NamedMutex::Exists("SORANIS_RENDO"));
        EXPECT_FALSE(NamedMutex::Exists("MARANTO000")) << "names are separate";
        NamedMutex second;
        // A name already held cannot be created again, even from the same process.
        EXPECT_FALSE(second.Create("SORANIS_RENDO"));
        // Another process sees it too.
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(NamedMutex::Exists("SORANIS_RENDO") ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Destroying the holder at the end of the scope releases the name.
    EXPECT_FALSE(NamedMutex::Exists("SORANIS_RENDO")) << "released with its holder";
}

TEST(NamedMutex, AHolderThatEndsWithoutReleasingLetsGo) {
    test::TempDir dir;
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
    // The pipe makes the parent wait until the child has created the mutex before checking for it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        NamedMutex held;
        const char ok = held.Create("MARANTO_TOOLS") ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    EXPECT_TRUE(NamedMutex::Exists("MARANTO_TOOLS"));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The name is free after the holder is killed, without any explicit release.
    EXPECT_FALSE(NamedMutex::Exists("MARANTO_TOOLS"));
    ::close(ready[0]);
    ::close(ready[1]);
}

// With DISPLAY unset, every call on the parent window reports false.
TEST(ParentWindow, WithoutADisplayEveryCallDoesNothing) {
    test::ScopedEnv display("DISPLAY", nullptr);
    const platform::ParentWindow parent(0x400007);
    EXPECT_FALSE(parent.Exists());
    EXPECT_FALSE(parent.EnableWindow(false));
    EXPECT_FALSE(parent.SetForegroundWindow());
    EXPECT_FALSE(parent.PostMessage(32868, 3, 0));
}

}  // namespace
