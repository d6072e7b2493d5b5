// The wizard's argument from the calling program: any arguments are taken or
// refused without harm, and the four values that a parent writes are read
// back as they were written, whatever the path holds.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "app/TLaunchArguments.h"
#include "tests/fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const auto window = input.ConsumeIntegral<std::uint32_t>();
    const auto message = input.ConsumeIntegral<std::uint32_t>();
    const auto word = input.ConsumeIntegral<std::uint32_t>();
    const std::string path = input.ConsumeRandomLengthString(200);
    const std::string free = input.ConsumeRemainingBytesAsString();
    (void)rendo::TLaunchArguments::Parse({free});
    (void)rendo::TLaunchArguments::Parse({free, path});

    const std::string argument = std::to_string(window) + "," + std::to_string(message) + "," +
                                 std::to_string(word) + "," + path;
    const rendo::TLaunchArguments a = rendo::TLaunchArguments::Parse({argument});
    if (a.refused || !a.fromParent || a.parentWindow != window || a.message != message ||
        a.word != word || a.outputFile != path) {
        rendo::fuzz::fail("the argument " + argument + " reads as " +
                          std::to_string(a.parentWindow) + "," + std::to_string(a.message) + "," +
                          std::to_string(a.word) + "," + a.outputFile);
    }
    return 0;
}
