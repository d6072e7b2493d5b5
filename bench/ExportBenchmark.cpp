// The command-line export of large individual ledgers, beside a bare read of
// the same KS_SISAN rows with the Firebird tools: what the export costs per
// asset against what reading the rows costs, with the embedded engine and
// (when a client/server installation is given) through the project's
// Firebird server on loopback. Each case runs a whole program, as an office
// runs the export from a script; the time is the wall time from starting the
// program to reaping it, its own CPU time and its peak resident memory
// counters beside it.
//
// An office's run over every dataset (--all) is set against the single
// exports of the same datasets: per measured round, the whole run, one
// single export of each dataset and a start-up run (the program, its logon
// and the system definitions, then a data-list number that does not exist),
// so that the single exports' work after start-up is their sum less one
// start-up each.
//
//   rendo-export-bench --data-dir <common app data>/<HomeDir> --registry <file>
//                      --assets 1000,10000,100000 --output-dir <folder>
//                      [--client-data-dir <common app data>/<HomeDir>
//                       --client-registry <file> --client-assets 10000
//                       --server <address> --server-data-dir <server's data folder>]
//                      [--office-data-dir <common app data>/<HomeDir>
//                       --office-registry <file> --office COUNTxASSETS
//                       [--client-office-data-dir <common app data>/<HomeDir>
//                        --client-office-registry <file>]]
//                      [Google Benchmark options, e.g. --benchmark_repetitions=3]
//
// The installations come from rendo-bench-data; bench/run.sh builds them and
// starts the server.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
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
#include "tools/TSampleCatalogue.h"
#include "tools/TSampleInstallation.h"

namespace {

using rendo::platform::joinPath;

enum class Kind { Export, ScanList, ScanCalculator, ClientExport, ClientScan };

const char* nameOf(Kind kind) {
    switch (kind) {
        case Kind::Export:
            return "Export";
        case Kind::ScanList:
            return "ScanList";
        case Kind::ScanCalculator:
            return "ScanCalculatorColumns";
        case Kind::ClientExport:
            return "ClientExport";
        case Kind::ClientScan:
            return "ClientScanCalculatorColumns";
    }
    return "";
}

bool throughServer(Kind kind) {
    return kind == Kind::ClientExport || kind == Kind::ClientScan;
}

// One installation the cases read: stand-alone, or with its databases on the
// server.
struct Installation {
    rendo::TSampleLayout layout;
    std::string commonAppData;
    std::vector<int> sizes;
};

// An office's installation for the run over every dataset: `clients`
// datasets of `assets` assets each, data-list numbers 1 to `clients`.
struct Office {
    Installation installation;
    bool throughServer = false;
    int clients = 0;
    int assets = 0;
};

struct Settings {
    Installation local;
    Installation client;  // no sizes: no server cases
    Office localOffice;   // no clients: no run over every dataset
    Office clientOffice;
    std::string outputDir;
    std::string programDir;
    std::string dataFile;  // the dataset database's file name
    rendo::db::DatabaseAccount account;
};

Settings g_settings;

const Installation& installationOf(Kind kind) {
    return throughServer(kind) ? g_settings.client : g_settings.local;
}

// The sample individual (data-list number 1, a few dozen assets) is measured
// beside the large ledgers: the cost of a run that is nearly all start-up.
constexpr int kSample = rendo::TSampleCatalogue::kGeneral;

rendo::TSampleDataset datasetOf(int size) {
    if (size == kSample) {
        for (const rendo::TSampleDataset& dataset : rendo::TSampleCatalogue::Datasets()) {
            if (dataset.REC == kSample) {
                return dataset;
            }
        }
        throw std::logic_error("the sample catalogue has no individual's general business");
    }
    return rendo::TBenchLedger::Dataset(size);
}

int assetsOf(int size) {
    return static_cast<int>(datasetOf(size).assets.size());
}

struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> peakMiB;
};
std::map<std::pair<Kind, int>, Samples> g_samples;
// The outcome of each case's check ("" when it passed): a case that failed it
// fails every repetition, as Google Benchmark wants all of them alike.
std::map<std::pair<Kind, int>, std::string> g_checked;

// The statement reader's list of the general form.
constexpr const char* kListScan =
    "SELECT REC,MEISYOU,SURYO,SYOUKINKEI,TEKIYO FROM KS_SISAN ORDER BY KANRI,REC;\n";

// Every column the calculator reads, for all assets at once in the list's
// order: the export's own read of the ledger, the fairest bare read to set
// against it.
std::string calculatorScan() {
    return std::string(rendo::kKsSisanLedger) + ";\n";
}

std::string scriptPath(Kind kind) {
    // The server's scan reads what the embedded one reads.
    const Kind script = kind == Kind::ClientScan ? Kind::ScanCalculator : kind;
    return joinPath(g_settings.outputDir, std::string(nameOf(script)) + ".sql");
}

std::string outputPath(Kind kind, int size) {
    return joinPath(g_settings.outputDir,
                    std::string(throughServer(kind) ? "st14-client-" : "st14-") +
                        std::to_string(size) + ".xml");
}

// A local path for the embedded engine, "address:path" on the server.
std::string databaseName(Kind kind, int size) {
    const rendo::TSampleLayout& layout = installationOf(kind).layout;
    const rendo::TSampleInstallation installation(layout);
    const std::string path = joinPath(installation.DatasetFolder(size), g_settings.dataFile);
    return layout.serverAddress.empty() ? path : layout.serverAddress + ":" + path;
}

// The command-line export as the sample operator; `arguments` follow
// "--export [--client] --operator 12".
rendo::TChildProcess exportCommand(const Installation& installation, bool client,
                                   const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"--export"};
    if (client) {
        all.push_back("--client");
    }
    all.insert(all.end(),
               {"--operator", std::to_string(rendo::TSampleInstallation::kOperatorLogin)});
    all.insert(all.end(), arguments.begin(), arguments.end());
    rendo::TChildProcess export_(joinPath(g_settings.programDir, "soranis-rendo"), all);
    export_.setEnvironment("RENDO_COMMON_APPDATA", installation.commonAppData);
    export_.setEnvironment("RENDO_REGISTRY", installation.layout.registryFile);
    export_.setEnvironment("RENDO_PASSWORD", rendo::TSampleInstallation::kOperatorPassword);
    return export_;
}

rendo::TChildProcess commandFor(Kind kind, int size) {
    if (kind == Kind::Export || kind == Kind::ClientExport) {
        return exportCommand(
            installationOf(kind), kind == Kind::ClientExport,
            {"--data-no", std::to_string(size), "--output", outputPath(kind, size)});
    }
    // The account travels in the environment, not on the command line.
    rendo::TChildProcess isql("isql-fb", {"-q", "-b", "-ch", "SJIS_0208", "-i", scriptPath(kind),
                                          databaseName(kind, size)});
    isql.setEnvironment("ISC_USER", g_settings.account.user);
    isql.setEnvironment("ISC_PASSWORD", g_settings.account.password);
    return isql;
}

std::string readFile(const std::string& path) {
    return rendo::platform::readFileBytes(path).value_or(std::string());
}

// The bench keeps its own memory small: the peak resident memory that wait4
// reports for a child is never below the peak of the process that started it
// (posix_spawn runs the child in the parent's memory until exec). The large
// files of the checks are therefore read in pieces, never whole. Returns false
// when the file cannot be read.
bool readPieces(const std::string& path, const std::function<void(std::string_view)>& take) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    std::vector<char> buffer(1 << 20);
    bool read = true;
    while (true) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            read = n == 0;
            break;
        }
        take(std::string_view(buffer.data(), static_cast<size_t>(n)));
    }
    ::close(fd);
    return read;
}

// Occurrences of `what` in a file; -1 when it cannot be read.
std::int64_t countIn(const std::string& path, std::string_view what) {
    std::int64_t count = 0;
    std::string window;  // the end of the previous piece, where a match may start
    const bool read = readPieces(path, [&](std::string_view piece) {
        window.append(piece);
        for (auto at = window.find(what); at != std::string::npos; at = window.find(what, at + 1)) {
            ++count;
        }
        const size_t keep = std::min(window.size(), what.size() - 1);
        window.erase(0, window.size() - keep);
    });
    return read ? count : -1;
}

// A file's length and FNV-1a hash, read piece by piece: enough to tell two
// exports apart without holding either.
std::optional<std::pair<std::uint64_t, std::uint64_t>> fingerprintOf(const std::string& path) {
    std::uint64_t length = 0;
    std::uint64_t hash = 1469598103934665603ULL;
    const bool read = readPieces(path, [&](std::string_view piece) {
        length += piece.size();
        for (const char c : piece) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        }
    });
    if (!read) {
        return std::nullopt;
    }
    return std::make_pair(length, hash);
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
    const std::int64_t lines = countIn(out, "\n");
    const std::string complaints = readFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    if (run.exitCode != 0) {
        return std::string(nameOf(kind)) + " ended with " + std::to_string(run.exitCode) + ": " +
               complaints;
    }
    if (kind == Kind::Export || kind == Kind::ClientExport) {
        const std::int64_t expected = rendo::TBenchLedger::ExpectedItems(datasetOf(size));
        const std::int64_t items = countIn(outputPath(kind, size), "<SISAN ");
        if (items != expected) {
            return "the export wrote " + std::to_string(items) + " items, not " +
                   std::to_string(expected);
        }
        // Both roads read the same ledger: the files must not differ (the
        // other road's file counts once this run has written it).
        const Kind otherRoad = kind == Kind::Export ? Kind::ClientExport : Kind::Export;
        const auto written = g_checked.find({otherRoad, size});
        const auto other = written != g_checked.end() && written->second.empty()
                               ? fingerprintOf(outputPath(otherRoad, size))
                               : std::nullopt;
        if (other && other != fingerprintOf(outputPath(kind, size))) {
            return "the embedded and the client export of " + std::to_string(size) +
                   " assets wrote different files";
        }
    } else if (lines < assetsOf(size)) {
        return std::string(nameOf(kind)) + " printed fewer lines than the ledger has rows";
    }
    return {};
}

void runCase(benchmark::State& state, Kind kind, int size) {
    const auto checked = g_checked.find({kind, size});
    const std::string problem =
        checked != g_checked.end() ? checked->second : warmUpAndCheck(kind, size);
    g_checked[{kind, size}] = problem;
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const rendo::TChildProcess command = commandFor(kind, size);
    Samples& samples = g_samples[{kind, size}];
    double cpu = 0;
    double peak = 0;
    for (auto _ : state) {
        const rendo::TChildRun run = command.run();
        if (run.exitCode != 0) {
            state.SkipWithError("the program failed during the measured runs");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        samples.wall.push_back(run.wallSeconds);
        samples.cpu.push_back(run.cpuSeconds);
        samples.peakMiB.push_back(static_cast<double>(run.peakRssKiB) / 1024);
        cpu += run.cpuSeconds;
        peak = std::max(peak, static_cast<double>(run.peakRssKiB) / 1024);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["child_cpu_s"] = cpu / iterations;
    state.counters["child_peak_MiB"] = peak;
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

enum class Measure { Wall, Cpu, PeakMemory };

double medianOf(Kind kind, int size, Measure measure) {
    const auto found = g_samples.find({kind, size});
    if (found == g_samples.end()) {
        return 0.0;
    }
    const Samples& samples = found->second;
    return median(measure == Measure::Wall  ? samples.wall
                  : measure == Measure::Cpu ? samples.cpu
                                            : samples.peakMiB);
}

// Export against the bare scans of the same installation, one row per size.
void printTimes(const char* title, Kind exportKind, Kind scanKind, Kind scanAllKind,
                const std::vector<int>& sizes) {
    for (const Measure measure : {Measure::Wall, Measure::Cpu}) {
        std::printf("\n%s: %s, median of each case's runs (seconds; peak resident MiB)\n", title,
                    measure == Measure::Cpu ? "CPU time of the program" : "wall time");
        std::printf("%10s %10s %10s %12s %16s %8s %12s %10s %10s\n", "N", "export", "scan",
                    "scan all", "export us/asset", "ratio", "ratio all", "export MiB", "scan MiB");
        for (const int size : sizes) {
            const int assets = assetsOf(size);
            const double exportTime = medianOf(exportKind, size, measure);
            const double scan = medianOf(scanKind, size, measure);
            const double scanAll = medianOf(scanAllKind, size, measure);
            const std::string label =
                size == kSample ? "sample " + std::to_string(assets) : std::to_string(size);
            std::printf("%10s %10s %10s %12s %16s %8s %12s %10s %10s\n", label.c_str(),
                        figure(exportTime, "%.3f").c_str(), figure(scan, "%.3f").c_str(),
                        figure(scanAll, "%.3f").c_str(),
                        figure(exportTime * 1e6 / assets, "%.1f").c_str(),
                        figure(scan > 0 ? exportTime / scan : 0, "%.1f").c_str(),
                        figure(scanAll > 0 ? exportTime / scanAll : 0, "%.2f").c_str(),
                        figure(medianOf(exportKind, size, Measure::PeakMemory), "%.0f").c_str(),
                        figure(medianOf(scanAllKind, size, Measure::PeakMemory), "%.0f").c_str());
        }
        // The fixed cost of a run (program start, logon, attachments) falls
        // out of the difference between the two largest ledgers.
        if (sizes.size() >= 2) {
            std::vector<int> sorted = sizes;
            std::sort(sorted.begin(), sorted.end());
            const int small = sorted[sorted.size() - 2];
            const int large = sorted.back();
            const double rows = assetsOf(large) - assetsOf(small);
            auto marginal = [&](Kind kind) {
                const double a = medianOf(kind, small, measure);
                const double b = medianOf(kind, large, measure);
                return a > 0 && b > 0 ? (b - a) * 1e6 / rows : 0;
            };
            const double exportCost = marginal(exportKind);
            const double scanCost = marginal(scanAllKind);
            std::printf("per further asset from %d to %d: export %s us, scan all %s us, ratio %s\n",
                        small, large, figure(exportCost, "%.1f").c_str(),
                        figure(scanCost, "%.1f").c_str(),
                        figure(scanCost > 0 ? exportCost / scanCost : 0, "%.2f").c_str());
        }
    }
}

// ---- An office's run over every dataset against the single exports ----

// One measured round of an office: the whole run, the sum of the single
// exports and the start-up runs between them.
struct OfficeRound {
    rendo::TChildRun all;
    double singlesWall = 0;
    double singlesCpu = 0;
    std::vector<double> startWall;
    std::vector<double> startCpu;
};
std::map<bool, std::vector<OfficeRound>> g_officeRounds;  // by throughServer
std::map<bool, std::string> g_officeChecked;

// A data-list number that no installation of the bench lists: the program
// starts, logs on, reads the system definitions and stops there.
constexpr int kUnlisted = 999999;

std::string officeFolder(const Office& office) {
    return joinPath(g_settings.outputDir, office.throughServer ? "office-client" : "office");
}

std::string singleOutput(const Office& office) {
    return joinPath(g_settings.outputDir,
                    office.throughServer ? "office-single-client.xml" : "office-single.xml");
}

rendo::TChildProcess officeAll(const Office& office) {
    // --force: every round writes every file again, as a first run does.
    return exportCommand(office.installation, office.throughServer,
                         {"--all", "--output-dir", officeFolder(office), "--force"});
}

rendo::TChildProcess officeSingle(const Office& office, int number) {
    return exportCommand(office.installation, office.throughServer,
                         {"--data-no", std::to_string(number), "--output", singleOutput(office)});
}

rendo::TChildProcess officeStart(const Office& office) {
    return exportCommand(office.installation, office.throughServer,
                         {"--data-no", std::to_string(kUnlisted), "--output",
                          joinPath(g_settings.outputDir, "start-up.xml")});
}

// The file the run over every dataset wrote for a data-list number: its name
// begins with the client's code.
std::string officeFileOf(const Office& office, int number) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "B%03d_", number);
    for (const auto& entry : std::filesystem::directory_iterator(officeFolder(office))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) {
            return entry.path().string();
        }
    }
    return {};
}

// Untimed: the run writes a whole file for every dataset, a single export
// writes the same bytes, the other road's run wrote the same files, and the
// start-up run stops where it should.
std::string checkOffice(const Office& office) {
    rendo::TChildProcess all = officeAll(office);
    const std::string err = joinPath(g_settings.outputDir, "check.err");
    all.setStandardError(err);
    const rendo::TChildRun run = all.run();
    if (run.exitCode != 0) {
        return "the run over every dataset ended with " + std::to_string(run.exitCode) + ": " +
               readFile(err);
    }
    const std::int64_t expected =
        rendo::TBenchLedger::ExpectedItems(rendo::TBenchLedger::ClientDataset(office.assets, 1));
    const Office& other = office.throughServer ? g_settings.localOffice : g_settings.clientOffice;
    const bool compareRoads = other.clients == office.clients && other.assets == office.assets &&
                              g_officeChecked.contains(!office.throughServer) &&
                              g_officeChecked[!office.throughServer].empty();
    for (int number = 1; number <= office.clients; ++number) {
        const std::string file = officeFileOf(office, number);
        if (file.empty() || countIn(file, "<SISAN ") != expected) {
            return "the run over every dataset wrote no whole file for " + std::to_string(number);
        }
        if (compareRoads && fingerprintOf(file) != fingerprintOf(officeFileOf(other, number))) {
            return "the embedded and the client run wrote different files for " +
                   std::to_string(number);
        }
    }
    rendo::TChildProcess single = officeSingle(office, 1);
    single.setStandardError(err);
    if (single.run().exitCode != 0 ||
        fingerprintOf(singleOutput(office)) != fingerprintOf(officeFileOf(office, 1))) {
        return "the single export of 1 did not write the run's file: " + readFile(err);
    }
    rendo::TChildProcess start = officeStart(office);
    start.setStandardError(err);
    const rendo::TChildRun started = start.run();
    if (started.exitCode != 2 ||
        readFile(err).find(std::to_string(kUnlisted)) == std::string::npos) {
        return "the start-up run did not stop at the unlisted dataset: " + readFile(err);
    }
    std::remove(err.c_str());
    return {};
}

void runOffice(benchmark::State& state, bool throughServer) {
    const Office& office = throughServer ? g_settings.clientOffice : g_settings.localOffice;
    if (!g_officeChecked.contains(throughServer)) {
        g_officeChecked[throughServer] = checkOffice(office);
    }
    if (!g_officeChecked[throughServer].empty()) {
        state.SkipWithError(g_officeChecked[throughServer].c_str());
        return;
    }
    const rendo::TChildProcess all = officeAll(office);
    const rendo::TChildProcess start = officeStart(office);
    for (auto _ : state) {
        OfficeRound round;
        // The whole run sits in the middle of the single exports, and a
        // start-up run follows every tenth of them, so that a change of the
        // machine's load during the round weighs on both sides alike.
        for (int number = 1; number <= office.clients; ++number) {
            if (number == office.clients / 2 + 1) {
                round.all = all.run();
                if (round.all.exitCode != 0) {
                    state.SkipWithError("the run over every dataset failed during the rounds");
                    return;
                }
            }
            const rendo::TChildRun single = officeSingle(office, number).run();
            if (single.exitCode != 0) {
                state.SkipWithError("a single export failed during the rounds");
                return;
            }
            round.singlesWall += single.wallSeconds;
            round.singlesCpu += single.cpuSeconds;
            if (number % 10 == 0 || number == office.clients) {
                const rendo::TChildRun started = start.run();
                round.startWall.push_back(started.wallSeconds);
                round.startCpu.push_back(started.cpuSeconds);
            }
        }
        state.SetIterationTime(round.all.wallSeconds);
        g_officeRounds[throughServer].push_back(std::move(round));
    }
}

void printOffice(const Office& office) {
    const auto found = g_officeRounds.find(office.throughServer);
    if (found == g_officeRounds.end() || found->second.empty()) {
        return;
    }
    const std::vector<OfficeRound>& rounds = found->second;
    std::printf(
        "\n%s: %d datasets of %d assets, --all against the single exports, median of %zu "
        "rounds\n",
        office.throughServer ? "Through the database server on loopback" : "Embedded engine",
        office.clients, office.assets, rounds.size());
    std::printf("%6s %10s %12s %10s %14s %10s %18s %10s\n", "", "all", "singles", "start-up",
                "singles work", "all/work", "(all-start)/work", "all MiB");
    for (const Measure measure : {Measure::Wall, Measure::Cpu}) {
        std::vector<double> all, singles, start, work, ratio, ratioAfterStart, peak;
        for (const OfficeRound& round : rounds) {
            const bool wall = measure == Measure::Wall;
            const double a = wall ? round.all.wallSeconds : round.all.cpuSeconds;
            const double s = wall ? round.singlesWall : round.singlesCpu;
            const double u = median(wall ? round.startWall : round.startCpu);
            const double w = s - office.clients * u;
            all.push_back(a);
            singles.push_back(s);
            start.push_back(u);
            work.push_back(w);
            ratio.push_back(w > 0 ? a / w : 0);
            ratioAfterStart.push_back(w > 0 ? (a - u) / w : 0);
            peak.push_back(static_cast<double>(round.all.peakRssKiB) / 1024);
        }
        std::printf("%6s %10s %12s %10s %14s %10s %18s %10s\n",
                    measure == Measure::Wall ? "wall" : "CPU", figure(median(all), "%.2f").c_str(),
                    figure(median(singles), "%.2f").c_str(), figure(median(start), "%.3f").c_str(),
                    figure(median(work), "%.2f").c_str(), figure(median(ratio), "%.2f").c_str(),
                    figure(median(ratioAfterStart), "%.2f").c_str(),
                    figure(median(peak), "%.0f").c_str());
    }
}

void printTable() {
    printTimes("Embedded engine", Kind::Export, Kind::ScanList, Kind::ScanCalculator,
               g_settings.local.sizes);
    if (!g_settings.client.sizes.empty()) {
        // Only the calculator's columns are read over the server: "scan" and
        // "scan all" are the same read there.
        printTimes("Through the database server on loopback", Kind::ClientExport, Kind::ClientScan,
                   Kind::ClientScan, g_settings.client.sizes);
    }
    printOffice(g_settings.localOffice);
    printOffice(g_settings.clientOffice);
}

int usage() {
    std::fputs(
        "usage: rendo-export-bench --data-dir <common app data>/<HomeDir> --registry <file>\n"
        "                          --assets N[,N...] --output-dir <folder>\n"
        "                          [--client-data-dir <common app data>/<HomeDir>\n"
        "                           --client-registry <file> --client-assets N[,N...]\n"
        "                           --server <address> --server-data-dir <folder>]\n"
        "                          [--office-data-dir <common app data>/<HomeDir>\n"
        "                           --office-registry <file> --office COUNTxASSETS\n"
        "                           [--client-office-data-dir <common app data>/<HomeDir>\n"
        "                            --client-office-registry <file>]]\n"
        "                          [benchmark options]\n",
        stderr);
    return 2;
}

bool parseSizes(const std::string& value, std::vector<int>& sizes) {
    for (const std::string& part : rendo::platform::split(value, ',')) {
        const auto n = rendo::platform::parseInteger(part);
        if (!n || *n <= 0) {
            return false;
        }
        sizes.push_back(static_cast<int>(*n));
    }
    return true;
}

bool parse(int argc, char** argv) {
    Installation& local = g_settings.local;
    Installation& client = g_settings.client;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--data-dir") {
            local.layout.dataDir = rendo::platform::withoutTrailingDelimiter(value);
        } else if (option == "--registry") {
            local.layout.registryFile = value;
        } else if (option == "--output-dir") {
            g_settings.outputDir = value;
        } else if (option == "--assets") {
            if (!parseSizes(value, local.sizes)) {
                return false;
            }
        } else if (option == "--client-data-dir") {
            client.layout.dataDir = rendo::platform::withoutTrailingDelimiter(value);
        } else if (option == "--client-registry") {
            client.layout.registryFile = value;
        } else if (option == "--client-assets") {
            if (!parseSizes(value, client.sizes)) {
                return false;
            }
        } else if (option == "--office-data-dir") {
            g_settings.localOffice.installation.layout.dataDir =
                rendo::platform::withoutTrailingDelimiter(value);
        } else if (option == "--office-registry") {
            g_settings.localOffice.installation.layout.registryFile = value;
        } else if (option == "--client-office-data-dir") {
            g_settings.clientOffice.installation.layout.dataDir =
                rendo::platform::withoutTrailingDelimiter(value);
        } else if (option == "--client-office-registry") {
            g_settings.clientOffice.installation.layout.registryFile = value;
        } else if (option == "--office") {
            const std::vector<std::string> parts = rendo::platform::split(value, 'x');
            const auto clients =
                parts.size() == 2 ? rendo::platform::parseInteger(parts[0]) : std::nullopt;
            const auto assets =
                parts.size() == 2 ? rendo::platform::parseInteger(parts[1]) : std::nullopt;
            if (!clients || !assets || *clients <= 0 || *assets <= 0) {
                return false;
            }
            for (Office* office : {&g_settings.localOffice, &g_settings.clientOffice}) {
                office->clients = static_cast<int>(*clients);
                office->assets = static_cast<int>(*assets);
            }
        } else if (option == "--server") {
            client.layout.serverAddress = value;
        } else if (option == "--server-data-dir") {
            client.layout.serverDataDir = value;
        } else {
            return false;
        }
    }
    const bool clientComplete = !client.layout.dataDir.empty() &&
                                !client.layout.registryFile.empty() && !client.sizes.empty() &&
                                !client.layout.serverAddress.empty() &&
                                !client.layout.serverDataDir.empty();
    const bool noClient = client.layout.dataDir.empty() && client.layout.registryFile.empty() &&
                          client.sizes.empty() && client.layout.serverAddress.empty() &&
                          client.layout.serverDataDir.empty();
    g_settings.clientOffice.throughServer = true;
    const Installation& localOffice = g_settings.localOffice.installation;
    const Installation& clientOffice = g_settings.clientOffice.installation;
    const bool officeComplete =
        localOffice.layout.dataDir.empty() == localOffice.layout.registryFile.empty() &&
        localOffice.layout.dataDir.empty() == (g_settings.localOffice.clients == 0) &&
        clientOffice.layout.dataDir.empty() == clientOffice.layout.registryFile.empty() &&
        (clientOffice.layout.dataDir.empty() ||
         (!localOffice.layout.dataDir.empty() && clientComplete));
    return argc % 2 == 1 && officeComplete && !local.layout.dataDir.empty() &&
           !local.layout.registryFile.empty() && !g_settings.outputDir.empty() &&
           !local.sizes.empty() && (clientComplete || noClient);
}

// The common application-data folder above a data folder, which must be named
// after HomeDir: the export finds its data folder as <common>/<HomeDir>.
std::string commonAppDataOf(const std::string& dataDir, const std::string& homeDir) {
    if (rendo::platform::extractFileName(dataDir) != homeDir) {
        throw std::runtime_error("the data folder must be named " + homeDir + ": " + dataDir);
    }
    return rendo::platform::extractFileDir(dataDir);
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
        g_settings.local.commonAppData =
            commonAppDataOf(g_settings.local.layout.dataDir, info.HomeDir);
        if (!g_settings.client.sizes.empty()) {
            g_settings.client.commonAppData =
                commonAppDataOf(g_settings.client.layout.dataDir, info.HomeDir);
        }
        for (Office* office : {&g_settings.localOffice, &g_settings.clientOffice}) {
            if (!office->installation.layout.dataDir.empty()) {
                office->installation.commonAppData =
                    commonAppDataOf(office->installation.layout.dataDir, info.HomeDir);
            } else {
                office->clients = 0;
            }
        }
        if (!rendo::platform::makeFolder(g_settings.outputDir)) {
            throw std::runtime_error("cannot make " + g_settings.outputDir);
        }
        rendo::platform::writeFileAtomically(scriptPath(Kind::ScanList), kListScan);
        rendo::platform::writeFileAtomically(scriptPath(Kind::ScanCalculator), calculatorScan());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    auto add = [](Kind kind, int size) {
        benchmark::RegisterBenchmark(
            (std::string(nameOf(kind)) + "/" + std::to_string(size)).c_str(),
            [kind, size](benchmark::State& state) { runCase(state, kind, size); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    };
    g_settings.local.sizes.insert(g_settings.local.sizes.begin(), kSample);
    for (const int size : g_settings.local.sizes) {
        for (const Kind kind : {Kind::Export, Kind::ScanList, Kind::ScanCalculator}) {
            add(kind, size);
        }
    }
    // Through the server, each export right beside its scan: the load of the
    // machine changes less between the two.
    for (const int size : g_settings.client.sizes) {
        for (const Kind kind : {Kind::ClientExport, Kind::ClientScan}) {
            add(kind, size);
        }
    }
    // The office's run over every dataset: each round runs every program
    // itself, so one iteration is one round.
    for (const Office* office : {&g_settings.localOffice, &g_settings.clientOffice}) {
        if (office->clients > 0) {
            const bool client = office->throughServer;
            benchmark::RegisterBenchmark(
                (std::string(client ? "ClientOfficeAll/" : "OfficeAll/") +
                 std::to_string(office->clients) + "x" + std::to_string(office->assets))
                    .c_str(),
                [client](benchmark::State& state) { runOffice(state, client); })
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
