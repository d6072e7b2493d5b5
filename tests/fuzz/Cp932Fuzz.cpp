// The code page 932 converters: any bytes either convert or are refused with
// EncodingError; what converts converts back to the same bytes; lengths and
// cuts measured in code page 932 bytes agree with the conversion.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "platform/Cp932.h"
#include "platform/EncodingError.h"
#include "platform/StringUtil.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

using namespace rendo::platform;
using rendo::fuzz::fail;

void fromCp932(const std::string& bytes) {
    std::string utf8;
    try {
        utf8 = cp932ToUtf8(bytes);
    } catch (const EncodingError&) {
        return;
    }
    // Code page 932 maps a few characters twice (NEC and IBM rows): the text
    // read settles on one code, which then stays.
    const std::string again = utf8ToCp932(utf8);
    if (cp932ToUtf8(again) != utf8) {
        fail("code page 932 text does not read back the same");
    }
}

void fromUtf8(const std::string& text, std::size_t width) {
    std::string cp932;
    try {
        cp932 = utf8ToCp932(text);
    } catch (const EncodingError&) {
        return;
    }
    if (cp932Length(text) != cp932.size()) {
        fail("cp932Length differs from the converted length");
    }
    if (utf8ToCp932(cp932ToUtf8(cp932)) != cp932) {
        fail("a converted text does not convert back to the same bytes");
    }
    // A byte-width field holds the code page 932 bytes of the text: the cut
    // is their start, with one blank where a double-byte character would be
    // split.
    const std::string cut = utf8ToCp932(cp932Truncate(text, width));
    if (cut.size() > width || (cp932.size() > width && cut.size() != width) ||
        (cp932.size() <= width && cut != cp932)) {
        fail("cp932Truncate to " + std::to_string(width) + " gives " + std::to_string(cut.size()) +
             " bytes of " + std::to_string(cp932.size()));
    }
    if (!startsWith(cp932, cut) &&
        !(cut.back() == ' ' && startsWith(cp932, cut.substr(0, cut.size() - 1)))) {
        fail("cp932Truncate does not keep the start of the text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::size_t width = input.ConsumeIntegralInRange<std::size_t>(0, 64);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    fromCp932(bytes);
    fromUtf8(bytes, width);
    return 0;
}
