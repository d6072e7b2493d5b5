// The intermediate file's summary reader: any file is read or refused with
// std::runtime_error, and what is read can be shown as text and tables.
#include <stdexcept>
#include <string>

#include "app/TIntermediateFileSummary.h"
#include "tests/fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = rendo::fuzz::FuzzFolder::Instance().write(
        "st14.xml", std::string(reinterpret_cast<const char*>(data), size));
    rendo::TIntermediateFileSummary summary;
    try {
        summary = rendo::TIntermediateFileSummary::Read(path);
    } catch (const std::runtime_error&) {
        return 0;
    }
    (void)summary.Text();
    (void)summary.ScheduleText();
    (void)summary.ScheduleTsv();
    return 0;
}
