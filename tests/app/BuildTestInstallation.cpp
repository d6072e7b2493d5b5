// Builds the stand-alone test installation once for a test run (the ctest
// fixture "app_installation"); the command-line export tests find it through
// RENDO_TEST_INSTALLATION.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "tests/app/TestInstallation.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: app_test_installation <folder>\n", stderr);
        return 2;
    }
    try {
        std::filesystem::remove_all(argv[1]);
        std::filesystem::create_directories(argv[1]);
        rendo::test::TestInstallation::Build(argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the test installation could not be built: %s\n", e.what());
        return 1;
    }
}
