#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/TCommandLineExport.h"
#include "app/TInterruptGuard.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"

// The program the tax-return program and the operator start. The command-line
// export runs here, without Qt: loading Qt and what it brings (about 8 MB of
// resident libraries and their start-up) would only weigh on a run that never
// opens a window. Everything else is the wizard's, a program of its own in the
// same folder, which takes over this process (same process id, same arguments,
// same exit code) so that whoever started us sees no difference.
int main(int argc, char** argv) {
    // A stop signal waits until the program's own handling is in place: the
    // database engine's handlers, installed on its first attachment, must
    // never be the ones that answer (see TInterruptGuard).
    const sigset_t unblocked = rendo::TInterruptGuard::HoldStopSignals();
    if (rendo::TCommandLineExport::IsCommandLine(argc, argv)) {
        return rendo::TCommandLineExport::Run(argc, argv);
    }
    // The wizard sets up its own handling; it starts as this program did.
    rendo::TInterruptGuard::RestoreSignalMask(unblocked);
    const std::string wizard = rendo::platform::joinPath(
        rendo::platform::extractFileDir(rendo::platform::KnownFolders::programFile()),
        "soranis-rendo-wizard");
    ::execv(wizard.c_str(), argv);
    const int error = errno;
    std::fprintf(stderr, "ウィザードのプログラムを起動できません。\n%s\n%s\n", wizard.c_str(),
                 std::strerror(error));
    return rendo::TCommandLineExport::kFailed;
}
