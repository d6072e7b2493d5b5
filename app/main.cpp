#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/TCommandLineExport.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"

// The program the tax-return program and the operator start. The command-line
// export runs here, without Qt: loading Qt and what it brings (about 8 MB of
// resident libraries and their start-up) would only weigh on a run that never
// opens a window. Everything else is the wizard's, a program of its own in the
// same folder, which takes over this process (same process id, same arguments,
// same exit code) so that whoever started us sees no difference.
int main(int argc, char** argv) {
    if (rendo::TCommandLineExport::IsCommandLine(argc, argv)) {
        return rendo::TCommandLineExport::Run(argc, argv);
    }
    const std::string wizard = rendo::platform::joinPath(
        rendo::platform::extractFileDir(rendo::platform::KnownFolders::programFile()),
        "soranis-rendo-wizard");
    ::execv(wizard.c_str(), argv);
    const int error = errno;
    std::fprintf(stderr, "ウィザードのプログラムを起動できません。\n%s\n%s\n", wizard.c_str(),
                 std::strerror(error));
    return rendo::TCommandLineExport::kFailed;
}
