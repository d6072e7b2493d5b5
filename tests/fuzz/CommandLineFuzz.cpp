// The command line of the export: any arguments (separated by NUL bytes in
// the input) are taken or refused with std::invalid_argument.
#include <stdexcept>
#include <string>
#include <vector>

#include "app/TCommandLineExport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\0') {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    std::vector<char*> argv{const_cast<char*>("soranis-rendo")};
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    (void)rendo::TCommandLineExport::IsCommandLine(static_cast<int>(argv.size() - 1), argv.data());
    try {
        (void)rendo::TCommandLineExport::Parse(arguments);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
