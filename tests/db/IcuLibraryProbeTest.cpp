#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "db/IcuLibraryProbe.h"

using rendo::db::IcuLibraryProbe;

TEST(IcuLibraryProbe, TellsTheEngineIcuNamesFromEverythingElse) {
    struct Case {
        const char* file;
        bool icu;
    } cases[] = {
        {"libicuuc.so.72", true},      {"libicui18n.so.5_2", true},
        {"libicuuc.so.4.8", true},     {"libicuuc.so.", false},
        {"libicuuc.so", false},        {"/usr/lib/libicuuc.so.72", false},
        {"libicuuc.so.72.dat", false}, {"libfbclient.so.2", false},
        {"libicudata.so.72", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IcuLibraryProbe::IsIcuName(c.file), c.icu) << c.file;
    }
}

// The engine's search: a version that is not installed fails at once, with a
// message that names it; what the loader knows or has loaded is still found.
TEST(IcuLibraryProbe, FailsOnlyWhatTheLoaderCannotFind) {
    EXPECT_FALSE(IcuLibraryProbe::MayBeFound("libicuuc.so.5_2"));
    EXPECT_TRUE(IcuLibraryProbe::MayBeFound("libc.so.6"));  // loaded and in the cache
    EXPECT_TRUE(IcuLibraryProbe::MayBeFound("libfbclient.so.2"));

    ::dlerror();
    EXPECT_EQ(::dlopen("libicuuc.so.5_2", RTLD_LAZY), nullptr);
    const char* error = ::dlerror();
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("libicuuc.so.5_2"), std::string::npos) << error;

    void* fbclient = ::dlopen("libfbclient.so.2", RTLD_LAZY);
    EXPECT_NE(fbclient, nullptr) << ::dlerror();
    if (fbclient) {
        ::dlclose(fbclient);
    }
}
