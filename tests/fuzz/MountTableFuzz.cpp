// The mount table reader: any mountinfo text is read without harm, and a
// path on a network mount goes to its universal name and back to a folder
// that has the same universal name.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "platform/MountTable.h"
#include "tests/fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string path = input.ConsumeRandomLengthString(80);
    const std::string universal = input.ConsumeRandomLengthString(80);
    const auto table = rendo::platform::MountTable::parse(input.ConsumeRemainingBytesAsString());

    (void)table.localPath(universal);
    if (!table.isNetworkPath(path)) {
        if (table.universalName(path) != path) {
            rendo::fuzz::fail("a path off the network has a universal name: " + path);
        }
        return 0;
    }
    const std::string name = table.universalName(path);
    const std::string local = table.localPath(name);
    if (table.universalName(local) != name) {
        rendo::fuzz::fail("the universal name " + name + " of " + path + " leads to " + local +
                          ", whose universal name is " + table.universalName(local));
    }
    return 0;
}
