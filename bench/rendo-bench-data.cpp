// Builds the installation that the export benchmark reads: the sample
// installation and, beside its datasets, one large individual's ledger per
// asked size (data-list number = number of assets). With --server, a
// client/server installation whose databases the server keeps in its data
// folder. With --clients, an office's installation for the run over every
// dataset instead: no sample datasets, and that many clients' ledgers of the
// one asked size (data-list numbers 1 to the count). Used by bench/run.sh,
// which keeps the stand-alone ones in the build folder.
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench/TBenchLedger.h"
#include "platform/StringUtil.h"
#include "tools/TSampleInstallation.h"

namespace {

int usage() {
    std::fputs(
        "usage: rendo-bench-data --data-dir <common app data>/<HomeDir> --registry <file>\n"
        "                        --assets N[,N...] | --assets N --clients COUNT\n"
        "                        [--server <address> --server-data-dir <server's data folder>]\n"
        "The data folder must not hold an installation yet.\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    rendo::TSampleLayout layout;
    std::vector<int> sizes;
    int clients = 0;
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
        } else if (option == "--clients") {
            const auto n = rendo::platform::parseInteger(value);
            if (!n || *n < 1 || *n > 9999) {
                std::fprintf(stderr, "not a number of clients from 1 to 9999: %s\n", value.c_str());
                return 2;
            }
            clients = static_cast<int>(*n);
        } else if (option == "--assets") {
            for (const std::string& part : rendo::platform::split(value, ',')) {
                const auto n = rendo::platform::parseInteger(part);
                if (!n || *n < rendo::TBenchLedger::MinimumAssets() || *n > 999999) {
                    std::fprintf(stderr, "not a ledger size from %d to 999999: %s\n",
                                 rendo::TBenchLedger::MinimumAssets(), part.c_str());
                    return 2;
                }
                sizes.push_back(static_cast<int>(*n));
            }
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return usage();
        }
    }
    if (layout.dataDir.empty() || layout.registryFile.empty() || sizes.empty() ||
        layout.serverAddress.empty() != layout.serverDataDir.empty() ||
        (clients > 0 && sizes.size() != 1)) {
        return usage();
    }
    layout.catalogue = clients == 0;
    try {
        rendo::TSampleInstallation installation(layout);
        if (!installation.Build()) {
            std::fprintf(stderr, "an installation is already in %s\n", layout.dataDir.c_str());
            return 1;
        }
        if (clients > 0) {
            const auto start = std::chrono::steady_clock::now();
            for (int number = 1; number <= clients; ++number) {
                installation.AddDataset(rendo::TBenchLedger::ClientDataset(sizes.front(), number));
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            std::printf(
                "%d clients' ledgers of %d assets: data-list numbers 1 to %d, built in %.1f s\n",
                clients, sizes.front(), clients, took.count());
            return 0;
        }
        for (const int size : sizes) {
            const auto start = std::chrono::steady_clock::now();
            installation.AddDataset(rendo::TBenchLedger::Dataset(size));
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            std::printf("ledger of %d assets: data-list number %d, built in %.1f s\n", size, size,
                        took.count());
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "building the ledgers failed: %s\n", e.what());
        return 1;
    }
}
