// The registry file: any file is read without harm, and every sub-key that a
// key lists exists, with its own sub-keys, down the tree.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "platform/IniError.h"
#include "platform/RegistryFile.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

using rendo::platform::RegistryFile;

void walk(const RegistryFile& registry, const std::string& key, const std::string& name, int depth,
          int& visited) {
    if (depth > 8 || ++visited > 500) {
        return;
    }
    (void)registry.readString(key, name);
    for (const std::string& sub : registry.subKeys(key)) {
        const std::string path = key + "\\" + sub;
        if (!registry.keyExists(path)) {
            rendo::fuzz::fail("the sub-key " + sub + " of " + key + " does not exist");
        }
        walk(registry, path, name, depth + 1, visited);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string key = input.ConsumeRandomLengthString(40);
    const std::string name = input.ConsumeRandomLengthString(20);
    const std::string path = rendo::fuzz::FuzzFolder::Instance().write(
        "hklm.ini", input.ConsumeRemainingBytesAsString());
    try {
        const RegistryFile registry(path);
        int visited = 0;
        walk(registry, key, name, 0, visited);
        walk(registry, "SOFTWARE", name, 0, visited);
    } catch (const rendo::platform::IniError&) {
        // not code page 932
    }
    return 0;
}
