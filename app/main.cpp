#include <cstdio>

#include "app/TCommandLineExport.h"

int main(int argc, char** argv) {
    if (rendo::TCommandLineExport::IsCommandLine(argc, argv)) {
        return rendo::TCommandLineExport::Run(argc, argv);
    }
    // The wizard window is started with no argument or with the parent's one
    // argument; this build offers the export from the command line.
    std::fputs(rendo::TCommandLineExport::HelpText().c_str(), stderr);
    return rendo::TCommandLineExport::kFailed;
}
