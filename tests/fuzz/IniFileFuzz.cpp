// The INI reader and writer: any file is read without harm, and writing one
// key either is refused (IniError) or is read back exactly as written while
// every other key of the file keeps its value.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/IniError.h"
#include "platform/IniFile.h"
#include "platform/StringUtil.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

using rendo::platform::equalsIgnoreCase;
using rendo::platform::IniFile;
using rendo::platform::trim;

struct Entry {
    std::string section, key, value;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(40);
    const std::string key = input.ConsumeRandomLengthString(40);
    const std::string value = input.ConsumeRandomLengthString(80);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const std::string path = rendo::fuzz::FuzzFolder::Instance().write("fuzz.ini", bytes);

    std::vector<Entry> before;
    try {
        const IniFile ini(path);
        for (const std::string& s : ini.readSections()) {
            for (const std::string& k : ini.readSectionKeys(s)) {
                before.push_back({s, k, ini.readString(s, k)});
            }
        }
        IniFile writer(path);
        writer.writeString(section, key, value);
    } catch (const rendo::platform::IniError&) {
        return 0;  // not code page 932, or a key that cannot be written
    }

    const IniFile again(path);
    if (again.readString(section, key, "\x01missing") != value) {
        rendo::fuzz::fail("the key written does not read back: [" + section + "] " + key + "=" +
                          value + " reads " + again.readString(section, key, "\x01missing"));
    }
    for (const Entry& e : before) {
        if (equalsIgnoreCase(trim(e.section), trim(section)) &&
            equalsIgnoreCase(trim(e.key), trim(key))) {
            continue;
        }
        if (again.readString(e.section, e.key, "\x01missing") != e.value) {
            rendo::fuzz::fail("writing [" + section + "] " + key + " changed [" + e.section + "] " +
                              e.key);
        }
    }
    return 0;
}
