#pragma once

#include <string_view>

namespace rendo::db {

// The embedded Firebird engine looks for the ICU libraries by trying every
// version it knows, one dlopen per file name ("libicuuc.so.5_2",
// "libicuuc.so.52", ... until the installed one): about 470 names on Debian 12
// before it reaches ICU 72. Each name that is not there costs the loader a
// mapping and unmapping of its cache; on the machines this program is measured
// on an unmapping costs about 0.25 ms, so the search took about 0.1 s of every
// run. The programs that attach databases link IcuLibraryProbe.cpp, which puts
// a dlopen in front of the system's: an ICU name that the loader could not find
// anyway (not already loaded, not in the loader's cache, not in its default
// folders or LD_LIBRARY_PATH) fails at once, with the loader's own message;
// every other call goes to the system's dlopen unchanged.
class IcuLibraryProbe {
public:
    // "libicuuc.so.<version>" or "libicui18n.so.<version>", the version made
    // of digits, '.' and '_'; never a path.
    static bool IsIcuName(std::string_view file);
    // False only when the loader is sure not to find this bare file name.
    static bool MayBeFound(std::string_view file);
};

}  // namespace rendo::db
