// Builds the sample installation of the accounting product: the data folder
// with its environment file, the registry file, the system database and the
// sample datasets. Used by ./build.sh run on first start.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/TSampleInstallation.h"

int main(int argc, char** argv) {
    rendo::TSampleLayout layout;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--data-dir") {
            layout.dataDir = value;
        } else if (option == "--registry") {
            layout.registryFile = value;
        } else if (option == "--server") {
            layout.serverAddress = value;
        } else if (option == "--server-data-dir") {
            layout.serverDataDir = value;
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (layout.dataDir.empty() || layout.registryFile.empty()) {
        std::fputs(
            "usage: rendo-sample --data-dir <common app data>/<HomeDir> --registry <file>\n"
            "                    [--server <host/port> --server-data-dir <folder>]\n",
            stderr);
        return 2;
    }
    try {
        rendo::TSampleInstallation installation(layout);
        if (installation.Build()) {
            std::printf("sample installation built in %s\n", layout.dataDir.c_str());
        } else {
            std::printf("sample installation already in %s\n", layout.dataDir.c_str());
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sample installation failed: %s\n", e.what());
        return 1;
    }
}
