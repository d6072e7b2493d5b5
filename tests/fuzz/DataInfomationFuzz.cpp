// The dataset information file: any file is read without harm (or refused as
// a whole), and the record read, written back and read again is the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <tuple>

#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "platform/IniError.h"
#include "platform/MountTable.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

using rendo::TDataInfomation;
using rendo::TDataInfomationRec;

auto comparable(const TDataInfomationRec& r) {
    // The operators' names are kept only beside their codes.
    return std::tuple(
        r.STATUS, r.OPCODE, r.OPCODE != 0 ? r.OPERATOR : std::string(), r.SHARE_STATUS,
        r.SHARE_OPCODE, r.SHARE_OPCODE != 0 ? r.SHARE_OPERATOR : std::string(), r.UPDATE_LOCK,
        r.DATALISTNAME, r.CODE, r.DATAKBN, r.CODEKBN, r.SHOUGOU, r.KANA, r.NENDO, r.KISHU, r.KIMATU,
        r.TANTO, r.SITEN, r.SITENCNT, r.BUMON, r.BUMONCNT, r.SIWAKE, r.TOTALSIWAKE, r.VerMajor,
        r.VerMinor1, r.VerMinor2, r.VERSION2, r.GASSANKBN, r.USEMYNUMBER);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static rendo::TDM dm;  // never connected: the folder always has its file
    const auto& folder = rendo::fuzz::FuzzFolder::Instance();
    folder.write("hmacc.ini", std::string(reinterpret_cast<const char*>(data), size));
    TDataInfomation info(0, rendo::platform::MountTable());
    TDataInfomationRec read;
    if (!info.ReadIniFile(dm, "", folder.path(), read)) {
        return 0;  // not code page 932: not an information file
    }
    info.WriteIniFile(folder.path(), "", read);
    TDataInfomationRec again;
    if (!info.ReadIniFile(dm, "", folder.path(), again)) {
        rendo::fuzz::fail("the information file written cannot be read");
    }
    if (comparable(read) != comparable(again)) {
        rendo::fuzz::fail("the record written back reads differently");
    }
    return 0;
}
