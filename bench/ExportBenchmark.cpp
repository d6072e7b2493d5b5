// The command-line export of large individual ledgers (embedded engine),
// beside a bare read of the same KS_SISAN rows with the Firebird tools: what
// the export costs per asset against what reading the rows costs. Each case
// runs a whole program, as an office runs the export from a script; the time
// is the wall time from starting the program to reaping it, its own CPU time
// a counter beside it.
//
//   rendo-export-bench --data-dir <common app data>/<HomeDir> --registry <file>
//                      --assets 1000,10000,100000 --output-dir <folder>
//                      [Google Benchmark options, e.g. --benchmark_repetitions=3]
//
// The installation comes from rendo-bench-data; bench/run.sh builds both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/TAppInfoReader.h"
#include "bench/TBenchLedger.h"
#include "db/FirebirdEnvironment.h"
#include "depreciation/KsSisanRow.h"
#include "platform/AtomicFile.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "tools/TChildProcess.h"
#include "tools/TSampleInstallation.h"

namespace {

using rendo::platform::joinPath;

enum class Kind { Export, ScanList, ScanCalculator };

const char* nameOf(Kind kind) {
    switch (kind) {
        case Kind::Export:
            return "Export";
        case Kind::ScanList:
            return "ScanList";
        case Kind::ScanCalculator:
            return "ScanCalculatorColumns";
    }
    return "";
}

struct Settings {
    rendo::TSampleLayout layout;
    std::string commonAppData;
    std::string outputDir;
    std::string programDir;
    std::string dataFile;  // the dataset database's file name
    std::vector<int> sizes;
    rendo::db::DatabaseAccount account;
};

Settings g_settings;

struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu;
};
std::map<std::pair<Kind, int>, Samples> g_samples;
std::set<std::pair<Kind, int>> g_checked;

// The statement reader's list of the general form.
constexpr const char* kListScan =
    "SELECT REC,MEISYOU,SURYO,SYOUKINKEI,TEKIYO FROM KS_SISAN ORDER BY KANRI,REC;\n";

// Every column the calculator reads for one asset, for all assets at once in
// the list's order: the fairest bare read to set against the export.
std::string calculatorScan() {
    const std::string_view select = rendo::kKsSisanSelect;
    const auto where = select.find("\nWHERE");
    if (where == std::string_view::npos) {
        throw std::logic_error("the calculator's statement has no WHERE clause");
    }
    return std::string(select.substr(0, where)) + "\nORDER BY KANRI,REC;\n";
}

std::string scriptPath(Kind kind) {
    return joinPath(g_settings.outputDir, std::string(nameOf(kind)) + ".sql");
}

std::string outputPath(int size) {
    return joinPath(g_settings.outputDir, "st14-" + std::to_string(size) + ".xml");
}

std::string databasePath(int size) {
    const rendo::TSampleInstallation installation(g_settings.layout);
    return joinPath(installation.DatasetFolder(size), g_settings.dataFile);
}

rendo::TChildProcess commandFor(Kind kind, int size) {
    if (kind == Kind::Export) {
        rendo::TChildProcess export_(
            joinPath(g_settings.programDir, "soranis-rendo"),
            {"--export", "--operator", std::to_string(rendo::TSampleInstallation::kOperatorLogin),
             "--data-no", std::to_string(size), "--output", outputPath(size)});
        export_.setEnvironment("RENDO_COMMON_APPDATA", g_settings.commonAppData);
        export_.setEnvironment("RENDO_REGISTRY", g_settings.layout.registryFile);
        export_.setEnvironment("RENDO_PASSWORD", rendo::TSampleInstallation::kOperatorPassword);
        return export_;
    }
    // A local path: the embedded engine, as the export uses it. The account
    // travels in the environment, not on the command line.
    rendo::TChildProcess isql(
        "isql-fb", {"-q", "-b", "-ch", "SJIS_0208", "-i", scriptPath(kind), databasePath(size)});
    isql.setEnvironment("ISC_USER", g_settings.account.user);
    isql.setEnvironment("ISC_PASSWORD", g_settings.account.password);
    return isql;
}

std::string readFile(const std::string& path) {
    return rendo::platform::readFileBytes(path).value_or(std::string());
}

std::int64_t countOf(const std::string& text, std::string_view what) {
    std::int64_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// One untimed run before the measured ones: it fills the page cache and shows
// that the program does the whole work (an export that stops early, or a
// scan that reads nothing, would be measured as fast).
std::string warmUpAndCheck(Kind kind, int size) {
    rendo::TChildProcess command = commandFor(kind, size);
    const std::string out = joinPath(g_settings.outputDir, "check.out");
    const std::string err = joinPath(g_settings.outputDir, "check.err");
    command.setStandardOutput(out);
    command.setStandardError(err);
    const rendo::TChildRun run = command.run();
    const std::string printed = readFile(out);
    const std::string complaints = readFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    if (run.exitCode != 0) {
        return std::string(nameOf(kind)) + " ended with " + std::to_string(run.exitCode) + ": " +
               complaints;
    }
    if (kind == Kind::Export) {
        const std::int64_t expected =
            rendo::TBenchLedger::ExpectedItems(rendo::TBenchLedger::Dataset(size));
        const std::int64_t items = countOf(readFile(outputPath(size)), "<SISAN ");
        if (items != expected) {
            return "the export wrote " + std::to_string(items) + " items, not " +
                   std::to_string(expected);
        }
    } else if (countOf(printed, "\n") < size) {
        return std::string(nameOf(kind)) + " printed fewer lines than the ledger has rows";
    }
    return {};
}

void runCase(benchmark::State& state, Kind kind, int size) {
    if (g_checked.insert({kind, size}).second) {
        const std::string problem = warmUpAndCheck(kind, size);
        if (!problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
    }
    const rendo::TChildProcess command = commandFor(kind, size);
    Samples& samples = g_samples[{kind, size}];
    double cpu = 0;
    for (auto _ : state) {
        const rendo::TChildRun run = command.run();
        if (run.exitCode != 0) {
            state.SkipWithError("the program failed during the measured runs");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        samples.wall.push_back(run.wallSeconds);
        samples.cpu.push_back(run.cpuSeconds);
        cpu += run.cpuSeconds;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["child_cpu_s"] = cpu / iterations;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string figure(double value, const char* format) {
    if (value <= 0) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void printTable() {
    auto medianOf = [](Kind kind, int size, bool cpu) {
        const auto found = g_samples.find({kind, size});
        if (found == g_samples.end()) {
            return 0.0;
        }
        return median(cpu ? found->second.cpu : found->second.wall);
    };
    for (const bool cpu : {false, true}) {
        std::printf("\n%s, median of each case's runs (seconds)\n",
                    cpu ? "CPU time of the program" : "Wall time");
        std::printf("%8s %10s %10s %12s %16s %8s %12s\n", "N", "export", "scan", "scan all",
                    "export us/asset", "ratio", "ratio all");
        for (const int size : g_settings.sizes) {
            const double exportTime = medianOf(Kind::Export, size, cpu);
            const double scan = medianOf(Kind::ScanList, size, cpu);
            const double scanAll = medianOf(Kind::ScanCalculator, size, cpu);
            std::printf("%8d %10s %10s %12s %16s %8s %12s\n", size,
                        figure(exportTime, "%.3f").c_str(), figure(scan, "%.3f").c_str(),
                        figure(scanAll, "%.3f").c_str(),
                        figure(exportTime * 1e6 / size, "%.1f").c_str(),
                        figure(scan > 0 ? exportTime / scan : 0, "%.1f").c_str(),
                        figure(scanAll > 0 ? exportTime / scanAll : 0, "%.1f").c_str());
        }
        // The fixed cost of a run (program start, logon, attachments) falls
        // out of the difference between the two largest ledgers.
        if (g_settings.sizes.size() >= 2) {
            std::vector<int> sizes = g_settings.sizes;
            std::sort(sizes.begin(), sizes.end());
            const int small = sizes[sizes.size() - 2];
            const int large = sizes.back();
            const double rows = large - small;
            auto marginal = [&](Kind kind) {
                const double a = medianOf(kind, small, cpu);
                const double b = medianOf(kind, large, cpu);
                return a > 0 && b > 0 ? (b - a) * 1e6 / rows : 0;
            };
            const double exportCost = marginal(Kind::Export);
            const double scanCost = marginal(Kind::ScanCalculator);
            std::printf("per further asset from %d to %d: export %s us, scan all %s us, ratio %s\n",
                        small, large, figure(exportCost, "%.1f").c_str(),
                        figure(scanCost, "%.1f").c_str(),
                        figure(scanCost > 0 ? exportCost / scanCost : 0, "%.1f").c_str());
        }
    }
}

int usage() {
    std::fputs(
        "usage: rendo-export-bench --data-dir <common app data>/<HomeDir> --registry <file>\n"
        "                          --assets N[,N...] --output-dir <folder> [benchmark options]\n",
        stderr);
    return 2;
}

bool parse(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--data-dir") {
            g_settings.layout.dataDir = rendo::platform::withoutTrailingDelimiter(value);
        } else if (option == "--registry") {
            g_settings.layout.registryFile = value;
        } else if (option == "--output-dir") {
            g_settings.outputDir = value;
        } else if (option == "--assets") {
            for (const std::string& part : rendo::platform::split(value, ',')) {
                const auto n = rendo::platform::parseInteger(part);
                if (!n || *n <= 0) {
                    return false;
                }
                g_settings.sizes.push_back(static_cast<int>(*n));
            }
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && !g_settings.layout.dataDir.empty() &&
           !g_settings.layout.registryFile.empty() && !g_settings.outputDir.empty() &&
           !g_settings.sizes.empty();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!parse(argc, argv)) {
        return usage();
    }
    try {
        // The children inherit the private Firebird root and lock folder.
        rendo::db::FirebirdEnvironment::prepare();
        const auto account = rendo::db::FirebirdEnvironment::account();
        if (!account) {
            throw std::runtime_error("the private Firebird root has no database account");
        }
        g_settings.account = *account;
        const std::string programFile = rendo::platform::KnownFolders::programFile();
        g_settings.programDir = rendo::platform::extractFileDir(programFile);
        rendo::TAppInfo info;
        const int read = rendo::TAppInfoReader::Read(programFile, info);
        if (read != rendo::TAppInfoReader::kRead) {
            throw std::runtime_error(rendo::TAppInfoReader::MessageFor(read));
        }
        g_settings.dataFile = info.DataFile;
        // The export finds the data folder as <common application data>/<HomeDir>.
        if (rendo::platform::extractFileName(g_settings.layout.dataDir) != info.HomeDir) {
            throw std::runtime_error("the data folder must be named " + info.HomeDir);
        }
        g_settings.commonAppData = rendo::platform::extractFileDir(g_settings.layout.dataDir);
        if (!rendo::platform::makeFolder(g_settings.outputDir)) {
            throw std::runtime_error("cannot make " + g_settings.outputDir);
        }
        rendo::platform::writeFileAtomically(scriptPath(Kind::ScanList), kListScan);
        rendo::platform::writeFileAtomically(scriptPath(Kind::ScanCalculator), calculatorScan());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    for (const int size : g_settings.sizes) {
        for (const Kind kind : {Kind::Export, Kind::ScanList, Kind::ScanCalculator}) {
            benchmark::RegisterBenchmark(
                (std::string(nameOf(kind)) + "/" + std::to_string(size)).c_str(),
                [kind, size](benchmark::State& state) { runCase(state, kind, size); })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
