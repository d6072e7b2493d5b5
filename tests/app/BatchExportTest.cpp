// The export of every dataset in one run, as an office runs it at night: the
// program as a separate process against the sample installation, its files,
// its report, a second run that leaves unchanged files alone, and a run that
// is interrupted while it works.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/TBatchExport.h"
#include "app/TCommandLineExport.h"
#include "app/TIntermediateFileSummary.h"
#include "data/TDataListRec.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "tests/app/ExportRun.h"
#include "tests/app/TestInstallation.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/TempDir.h"
#include "tools/TSampleCatalogue.h"

namespace rendo {
namespace {

using platform::joinPath;
using test::ExportRun;
using test::ProgramResult;
using test::TempDir;
using test::TestInstallation;

const std::string kOperator = "12";
const std::string kOperatorPassword = "tanto";

std::string golden(const std::string& name) {
    return platform::readFileBytes(joinPath(RENDO_GOLDEN_DIR, name)).value_or("<missing>");
}

// The report file's rows by list number: outcome, reason and file name.
struct ReportRow {
    std::string outcome;
    std::string reason;
    std::string file;
    std::string items;
};

std::map<int, ReportRow> readReport(const std::string& folder) {
    const auto bytes = platform::readFileBytes(joinPath(folder, TBatchExport::kReportFile));
    std::map<int, ReportRow> rows;
    if (!bytes) {
        return rows;
    }
    const std::vector<std::string> lines = platform::splitLines(platform::cp932ToUtf8(*bytes));
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> cells = platform::split(lines[i], '\t');
        if (cells.size() != 12) {
            ADD_FAILURE() << "a report line of " << cells.size() << " cells: " << lines[i];
            continue;
        }
        rows[std::stoi(cells[0])] = {cells[4], cells[5], platform::extractFileName(cells[6]),
                                     cells[7]};
    }
    return rows;
}

// What the folder holds: every name, and whether each intermediate file reads
// back whole.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void expectWholeFilesOnly(const std::string& folder) {
    for (const std::string& name : namesIn(folder)) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(platform::startsWith(name, ".")) << "a temporary file was left behind";
        if (platform::endsWith(name, ".xml")) {
            EXPECT_NO_THROW(TIntermediateFileSummary::Read(joinPath(folder, name)));
        }
    }
}

std::int64_t modifiedNanoseconds(const std::string& path) {
    struct stat entry {};
    if (::stat(path.c_str(), &entry) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(entry.st_mtim.tv_sec) * 1000000000 + entry.st_mtim.tv_nsec;
}

// A pseudo-terminal whose other end the program gets as its standard error,
// as when an office runs the export by hand in a terminal window. What the
// program writes there is read as it comes, byte for byte (no line-ending
// translation).
class PseudoTerminal {
public:
    PseudoTerminal() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        m_device = ::ptsname(m_master);
        // Held open by the test as well, so that reading never ends before
        // the program has opened its end.
        m_slave = ::open(m_device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        ::tcgetattr(m_slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
        m_reader = std::thread([this] {
            char buffer[4096];
            while (true) {
                pollfd ready{m_master, POLLIN, 0};
                const int n = ::poll(&ready, 1, 50);
                if (n > 0 && (ready.revents & POLLIN)) {
                    const ssize_t got = ::read(m_master, buffer, sizeof buffer);
                    if (got <= 0) {
                        break;
                    }
                    m_text.append(buffer, static_cast<size_t>(got));
                } else if (n < 0 || (ready.revents & (POLLHUP | POLLERR)) || m_closing) {
                    break;
                }
            }
        });
    }
    ~PseudoTerminal() { Close(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& Device() const { return m_device; }
    // Once the program has ended: everything it wrote on the terminal.
    std::string Close() {
        if (m_reader.joinable()) {
            m_closing = true;
            m_reader.join();
            ::close(m_slave);
            ::close(m_master);
        }
        return m_text;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_device;
    std::string m_text;
    std::atomic<bool> m_closing = false;
    std::thread m_reader;
};

class CommandLineExportAll : public ::testing::Test {
protected:
    ProgramResult runAll(const std::vector<std::string>& extra = {},
                         const std::function<void(pid_t)>& whileRunning = {}) {
        std::vector<std::string> arguments{"--export", "--all",        "--operator",
                                           kOperator,  "--output-dir", m_out};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return m_run(arguments, kOperatorPassword, whileRunning);
    }

    const TestInstallation& m_installation = TestInstallation::Shared();
    TempDir m_dir;
    ExportRun m_run{m_dir, m_installation};
    std::string m_out = m_dir.file("returns");
};

TEST_F(CommandLineExportAll, WritesTheQualifyingDatasetsAndReportsTheOthersWithTheirReason) {
    const ProgramResult result = runAll();
    // Three datasets qualify but cannot be exported as they stand; two have
    // no fiscal year the schedule can be dated in.
    EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed) << result.err;

    struct Expected {
        int rec;
        const char* outcome;
        std::string reasonStart;  // the reason begins with it
        std::string file = "";    // written: the file's name
        const char* golden = nullptr;
    } const expected[] = {
        {1, "作成", "会計期間より後に取得した資産 1 件", "A001_山田太郎_2024.xml", "general.xml"},
        {2, "作成", "", "", "real-estate.xml"},
        {3, "対象外", "このデータを扱う権限がありません。"},
        {4, "作成", "", "", "agriculture.xml"},
        {5, "対象外", "指定された会計データは個人データではありません。"},
        {6, "対象外", "このプログラムで処理できるデータバージョンに達していません。"},
        {7, "作成", "", "", "short-year.xml"},
        {TestInstallation::kNoAcquisitionDate, "失敗", "取得年月が設定されていません。"},
        {TestInstallation::kThirteenMonths, "失敗", ""},
        {TestInstallation::kControlCharacters, "作成", ""},
        {TestInstallation::kAbsurdMonths, "失敗", ""},
        {TestInstallation::kOutOfDate, "対象外", ""},
        {TestInstallation::kClosingOnThe20th, "作成", ""},
        {TestInstallation::kNoFiscalYear, "失敗",
         "会計データの会計期間が正しくないため、処理できません。"},
        {TestInstallation::kYearOne, "失敗",
         "会計データの会計期間が正しくないため、処理できません。"},
        {TestInstallation::kMonthsZero, "対象外", "次の資産は、計算した普通償却費と"},
        {TestInstallation::kMonthsPastDisposal, "作成",
         "次の資産は、除却または売却した月より後の月まで償却期間が登録されています。"},
        {20, "対象外", "このデータは共有取得が行われていません。"},
    };
    const std::map<int, ReportRow> report = readReport(m_out);
    EXPECT_EQ(report.size(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.rec);
        ASSERT_TRUE(report.contains(e.rec));
        const ReportRow& row = report.at(e.rec);
        EXPECT_EQ(row.outcome, e.outcome) << row.reason;
        EXPECT_TRUE(platform::startsWith(row.reason, e.reasonStart)) << row.reason;
        if (std::string(e.outcome) == "作成") {
            EXPECT_TRUE(platform::fileExists(joinPath(m_out, row.file)));
            EXPECT_FALSE(row.items.empty());
        } else {
            EXPECT_TRUE(row.items.empty());
        }
        if (!e.file.empty()) {
            EXPECT_EQ(row.file, e.file);
        }
        if (e.golden) {
            EXPECT_TRUE(platform::readFileBytes(joinPath(m_out, row.file)) == golden(e.golden))
                << "compare " << row.file << " with tests/app/golden/" << e.golden;
        }
    }
    // The ledger not brought up to date names its asset.
    EXPECT_NE(
        report.at(TestInstallation::kOutOfDate).reason.find(TestInstallation::kOutOfDateAsset),
        std::string::npos);
    EXPECT_NE(result.out.find("作成 7 件、変更なし 0 件、対象外 6 件、失敗 5 件"),
              std::string::npos)
        << result.out;
    expectWholeFilesOnly(m_out);
    // Standard error is no terminal here: no progress lines.
    EXPECT_EQ(result.err.find("\r"), std::string::npos);

    // Again: the files are newer than their databases and stay as they are.
    std::map<std::string, std::int64_t> written;
    for (const std::string& name : namesIn(m_out)) {
        written[name] = modifiedNanoseconds(joinPath(m_out, name));
    }
    const ProgramResult again = runAll();
    EXPECT_EQ(again.exitCode, TCommandLineExport::kFailed) << again.err;
    for (const auto& [rec, row] : readReport(m_out)) {
        SCOPED_TRACE(rec);
        if (report.at(rec).outcome == "作成") {
            EXPECT_EQ(row.outcome, "変更なし");
            EXPECT_EQ(row.items, report.at(rec).items);
            EXPECT_EQ(modifiedNanoseconds(joinPath(m_out, row.file)), written[row.file]);
        }
    }
    // --force writes them all again; --strict counts the skipped ones.
    const ProgramResult forced = runAll({"--force"});
    for (const auto& [rec, row] : readReport(m_out)) {
        SCOPED_TRACE(rec);
        EXPECT_EQ(row.outcome, report.at(rec).outcome);
    }
    EXPECT_EQ(forced.exitCode, TCommandLineExport::kFailed);
}

TEST_F(CommandLineExportAll, TheReportNeverReplacesADatabaseOrAFileThatIsNotAnEarlierReport) {
    const std::string dataset = joinPath(m_installation.dataDir, "data/0001/hmacc.fdb");
    const std::string system = joinPath(m_installation.dataDir, "data/hmaccdef.fdb");
    const std::string copyOfDatabase = m_dir.file("copy.fdb");
    std::filesystem::copy_file(dataset, copyOfDatabase);
    const std::string notes = m_dir.write("notes.txt", "顧客への連絡メモ");
    const std::string report = joinPath(m_out, TBatchExport::kReportFile);

    const std::string inInstallation =
        "会計データのフォルダの中には報告ファイルを作成できません。\n"
        "別のフォルダを指定してください。\n";
    const std::string notEarlier =
        "出力先のフォルダにある report.tsv は以前の報告ではないため、上書きできません。\n"
        "別のフォルダを指定してください。\n";
    struct Case {
        const char* what;
        std::function<void()> make;  // puts something at report.tsv
        std::string target;          // the file that must stay as it was
        std::string message;
    } const cases[] = {
        {"a link to a dataset's database",
         [&] { std::filesystem::create_symlink(dataset, report); }, dataset, inInstallation},
        {"a link to the system database", [&] { std::filesystem::create_symlink(system, report); },
         system, inInstallation},
        {"a link to a database outside the installation",
         [&] { std::filesystem::create_symlink(copyOfDatabase, report); }, copyOfDatabase,
         "指定されたファイルは会計データベースのため、報告ファイルで置き換えることはできません。"
         "\n"},
        {"someone's notes", [&] { std::filesystem::copy_file(notes, report); }, report, notEarlier},
        {"a link to someone's notes", [&] { std::filesystem::create_symlink(notes, report); },
         notes, notEarlier},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(report.c_str(), 0600), 0); }, "",
         "指定された報告ファイルは通常のファイルではないため、作成できません。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_out);
        std::filesystem::create_directories(m_out);
        c.make();
        const auto before = c.target.empty() ? std::nullopt : platform::readFileBytes(c.target);
        const ProgramResult result = runAll();
        EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed);
        EXPECT_EQ(result.err, c.message + report + "\n");
        // Refused before the run: no dataset was read, no file written.
        EXPECT_EQ(namesIn(m_out), std::vector<std::string>{TBatchExport::kReportFile});
        if (c.target == system) {
            // The logon writes to the system database; it must still be one.
            const auto after = platform::readFileBytes(system);
            ASSERT_TRUE(after.has_value());
            EXPECT_FALSE(TBatchExport::LooksLikeReport(*after));
        } else if (!c.target.empty()) {
            EXPECT_TRUE(platform::readFileBytes(c.target) == before);
        }
    }
    // An earlier report, also behind a link, is replaced by the new one.
    std::filesystem::remove_all(m_out);
    ASSERT_EQ(runAll().exitCode, TCommandLineExport::kFailed);
    const std::string earlier = m_dir.file("earlier.tsv");
    std::filesystem::rename(report, earlier);
    std::filesystem::create_symlink(earlier, report);
    const ProgramResult again = runAll({"--force"});
    EXPECT_EQ(again.exitCode, TCommandLineExport::kFailed) << again.err;
    EXPECT_TRUE(std::filesystem::is_symlink(report));
    EXPECT_EQ(readReport(m_out).size(), 18u);
}

TEST_F(CommandLineExportAll, AFileWrittenEarlierInTheRunIsNeverAnotherDatasetsUnchangedFile) {
    // The names of the files, from a whole run.
    ASSERT_EQ(runAll().exitCode, TCommandLineExport::kFailed);
    const std::map<int, ReportRow> first = readReport(m_out);
    ASSERT_EQ(first.at(1).outcome, "作成");
    ASSERT_EQ(first.at(2).outcome, "作成");
    // The second dataset's name leads to the first one's file (planted as a
    // link; a share that ignores case does the same with two names).
    std::filesystem::remove_all(m_out);
    std::filesystem::create_directories(m_out);
    std::filesystem::create_symlink(first.at(1).file, joinPath(m_out, first.at(2).file));

    const ProgramResult result = runAll();
    EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed) << result.err;
    const std::map<int, ReportRow> report = readReport(m_out);
    EXPECT_EQ(report.at(1).outcome, "作成");
    EXPECT_EQ(report.at(2).outcome, "失敗");
    EXPECT_TRUE(platform::startsWith(report.at(2).reason, "この実行で別の会計データの"))
        << report.at(2).reason;
    EXPECT_TRUE(report.at(2).items.empty());
    EXPECT_TRUE(platform::readFileBytes(joinPath(m_out, first.at(1).file)) ==
                golden("general.xml"));
}

TEST_F(CommandLineExportAll, AFifoUnderTheNameOfADatasetsFileIsAFailureNotAHang) {
    ASSERT_EQ(runAll().exitCode, TCommandLineExport::kFailed);
    const std::string name = readReport(m_out).at(1).file;
    std::filesystem::remove_all(m_out);
    std::filesystem::create_directories(m_out);
    const std::string fifo = joinPath(m_out, name);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    const ProgramResult result = runAll({}, [](pid_t pid) { test::endAfter(pid, 60); });
    EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed) << result.err;
    const std::map<int, ReportRow> report = readReport(m_out);
    ASSERT_TRUE(report.contains(1));
    EXPECT_EQ(report.at(1).outcome, "失敗");
    EXPECT_NE(report.at(1).reason.find("通常のファイルではない"), std::string::npos)
        << report.at(1).reason;
    EXPECT_EQ(report.at(2).outcome, "作成");
    struct stat entry {};
    ASSERT_EQ(::lstat(fifo.c_str(), &entry), 0);
    EXPECT_TRUE(S_ISFIFO(entry.st_mode));
}

TEST_F(CommandLineExportAll, UnderAPrivateUmaskEveryFileOfTheRunIsTheOperatorsAlone) {
    const mode_t saved = ::umask(077);
    const ProgramResult result = runAll();
    ::umask(saved);
    EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed) << result.err;
    ASSERT_FALSE(namesIn(m_out).empty());
    for (const std::string& name : namesIn(m_out)) {
        SCOPED_TRACE(name);
        struct stat entry {};
        ASSERT_EQ(::stat(joinPath(m_out, name).c_str(), &entry), 0);
        EXPECT_EQ(entry.st_mode & 07777, 0600u);
    }
}

TEST_F(CommandLineExportAll, AnInterruptedRunLeavesWholeFilesOnlyAndLogsOff) {
    // The signal must land while files are still to come. The program is held
    // (SIGSTOP) as soon as its first file appears and is signalled only if
    // some of the seven files it makes are not there yet; on a machine so busy
    // that the run had made them all by then, the run is repeated.
    constexpr std::size_t kFilesMade = 7;
    const auto wholeFiles = [this] {
        std::size_t count = 0;
        for (const std::string& name : namesIn(m_out)) {
            count += platform::endsWith(name, ".xml") && !platform::startsWith(name, ".") ? 1 : 0;
        }
        return count;
    };
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        ProgramResult result;
        bool midRun = false;
        for (int attempt = 0; attempt < 10 && !midRun; ++attempt) {
            std::filesystem::remove_all(m_out);
            result = runAll({}, [&](pid_t pid) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
                while (std::chrono::steady_clock::now() < until) {
                    if (std::filesystem::exists(m_out) && !namesIn(m_out).empty()) {
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                ::kill(pid, SIGSTOP);
                midRun = wholeFiles() < kFilesMade &&
                         !platform::fileExists(joinPath(m_out, TBatchExport::kReportFile));
                if (midRun) {
                    ::kill(pid, signal);
                }
                ::kill(pid, SIGCONT);
            });
        }
        ASSERT_TRUE(midRun) << "the run always made every file before it could be interrupted";
        EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed) << result.err;
        expectWholeFilesOnly(m_out);
        const std::map<int, ReportRow> report = readReport(m_out);
        int notReached = 0;
        for (const auto& [rec, row] : report) {
            notReached += row.outcome == "中断" ? 1 : 0;
            if (row.outcome == "中断") {
                EXPECT_FALSE(platform::fileExists(joinPath(m_out, row.file))) << rec;
            }
        }
        EXPECT_GT(notReached, 0);
        EXPECT_NE(result.out.find("中断により未処理"), std::string::npos) << result.out;
    }
    // The interrupted runs closed their datasets and logged off: a whole run
    // follows and finds every file it has to make.
    const ProgramResult whole = runAll();
    EXPECT_EQ(whole.exitCode, TCommandLineExport::kFailed) << whole.err;
    for (const auto& [rec, row] : readReport(m_out)) {
        EXPECT_NE(row.outcome, "中断") << rec;
    }
    expectWholeFilesOnly(m_out);
}

TEST_F(CommandLineExportAll, ProgressShowsOnATerminal) {
    PseudoTerminal terminal;
    m_run.sendStandardErrorTo(terminal.Device());
    const ProgramResult result = runAll();
    const std::string shown = terminal.Close();
    EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed);
    // Which dataset of how many, and the time since the start, each on the
    // line of the one before; the line is cleared at the end.
    for (const char* line : {"\r\033[K[1/18 0:", "\r\033[K[18/18 ", "] 山田太郎"}) {
        EXPECT_NE(shown.find(line), std::string::npos) << line << " in " << shown;
    }
    EXPECT_TRUE(platform::endsWith(shown, "\r\033[K")) << shown;
    EXPECT_NE(result.out.find("作成 7 件"), std::string::npos) << result.out;
}

// The same run through the database server: one logon, one connection to
// the system database for the whole run, each dataset opened once, and the
// files of the embedded run.
TEST(CommandLineExportAllServer, TheClientRunWritesTheEmbeddedFilesOpeningEachDatabaseOnce) {
    const auto server = test::testServer();
    ASSERT_TRUE(server) << "RENDO_TEST_SERVER_STATE is not set: run through ctest";
    const std::string serverRoot =
        joinPath(server->dataFolder, "all-" + std::to_string(::getpid()));
    const TempDir dir;
    const TestInstallation& embedded = TestInstallation::Shared();
    ExportRun embeddedRun(dir, embedded);
    const std::string embeddedOut = dir.file("embedded");
    const ProgramResult standAlone =
        embeddedRun({"--export", "--all", "--operator", kOperator, "--output-dir", embeddedOut},
                    kOperatorPassword);
    const std::map<int, ReportRow> expected = readReport(embeddedOut);
    ASSERT_FALSE(expected.empty()) << standAlone.err;

    const TempDir local;
    const TestInstallation installation =
        TestInstallation::Build(local.path(), server->address, joinPath(serverRoot, "data"));
    // Each database counts the attachments made to it (a trigger on connect);
    // the counts before and after the run (each look is an attachment too)
    // tell how often the run attached to it.
    const auto countAttachments = [](const std::string& database) {
        test::runSql(database,
                     "CREATE TABLE TEST_ATTACHMENTS (N INTEGER);\n"
                     "SET TERM ^ ;\n"
                     "CREATE TRIGGER TEST_ATTACHMENT ON CONNECT AS\n"
                     "BEGIN INSERT INTO TEST_ATTACHMENTS (N) VALUES (1); END^\n"
                     "SET TERM ; ^\n");
    };
    const auto attachments = [](const std::string& database) {
        return std::stoi(test::querySql(database, "SELECT COUNT(*) FROM TEST_ATTACHMENTS"));
    };
    std::map<int, int> before;
    for (const auto& [rec, row] : expected) {
        countAttachments(installation.DatasetDatabase(rec));
        before[rec] = attachments(installation.DatasetDatabase(rec));
    }
    countAttachments(installation.systemDatabase);
    const int systemBefore = attachments(installation.systemDatabase);

    ExportRun run(local, installation);
    const std::string out = local.file("client");
    const ProgramResult result =
        run({"--export", "--client", "--all", "--operator", kOperator, "--output-dir", out},
            kOperatorPassword);
    EXPECT_EQ(result.exitCode, standAlone.exitCode) << result.err;

    EXPECT_EQ(attachments(installation.systemDatabase) - systemBefore - 1, 1)
        << "attachments of the run to the system database";
    const std::map<int, ReportRow> report = readReport(out);
    EXPECT_EQ(report.size(), expected.size());
    for (const auto& [rec, row] : expected) {
        SCOPED_TRACE(rec);
        ASSERT_TRUE(report.contains(rec));
        const ReportRow& client = report.at(rec);
        // Opened once: checked, read and closed on one attachment.
        EXPECT_EQ(attachments(installation.DatasetDatabase(rec)) - before[rec] - 1, 1)
            << "attachments of the run to the dataset";
        if (rec == TSampleCatalogue::kShared) {
            // The stand-alone installation keeps this dataset on a share that
            // this computer has not received it from; the client/server one
            // keeps it on the server with the others, where it qualifies.
            EXPECT_EQ(client.outcome, "作成");
            continue;
        }
        EXPECT_EQ(client.outcome, row.outcome) << client.reason;
        EXPECT_EQ(client.file, row.file);
        EXPECT_EQ(client.items, row.items);
        if (row.outcome == "作成") {
            EXPECT_TRUE(platform::readFileBytes(joinPath(out, client.file)) ==
                        platform::readFileBytes(joinPath(embeddedOut, row.file)))
                << "compare " << joinPath(out, client.file) << " with the embedded run's file";
        }
    }
    expectWholeFilesOnly(out);
    std::error_code ignored;
    std::filesystem::remove_all(serverRoot, ignored);
}

TEST(CommandLineExportAllNames, AFileNameShowsWhoseAndWhichYearAndIsSafe) {
    struct Case {
        const char* what;
        TDataListRec row;
        std::string name;
    };
    auto row = [](int rec, std::string code, std::string name, int year) {
        TDataListRec r;
        r.REC = rec;
        r.DATACODE = std::move(code);
        r.SHOUGOU = std::move(name);
        r.KIMATU = Date{std::chrono::year{year}, std::chrono::month{12}, std::chrono::day{31}};
        return r;
    };
    const std::string longName(200, 'a');
    const Case cases[] = {
        {"code, name and year", row(1, "A001", "山田太郎", 2024), "A001_山田太郎_2024.xml"},
        {"no code: the list number", row(7, "", "佐藤 花子", 2024), "0007_佐藤_花子_2024.xml"},
        {"delimiters and what Windows refuses", row(2, "B/1", "a\\b:c*d?e\"f<g>h|i\tj", 2023),
         "B_1_a_b_c_d_e_f_g_h_i_j_2023.xml"},
        {"a leading dot never hides the file", row(3, "..x", "..", 2024), "x_2024.xml"},
        {"a long name is cut", row(4, "C", longName, 2024),
         "C_" + longName.substr(0, 120) + "_2024.xml"},
        {"cut between characters", row(5, "D", std::string(119, 'a') + "山", 2024),
         "D_" + std::string(119, 'a') + "_2024.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TBatchExport::FileNameOf(c.row), c.name);
    }
}

TEST(CommandLineExportAllNames, EveryRowOfARunGetsANameNoOtherRowHas) {
    auto row = [](int rec, std::string code, std::string name, int year) {
        TDataSentakuRec r;
        r.REC = rec;
        r.DATACODE = std::move(code);
        r.SHOUGOU = std::move(name);
        r.KIMATU = Date{std::chrono::year{year}, std::chrono::month{12}, std::chrono::day{31}};
        return r;
    };
    struct Case {
        const char* what;
        std::vector<TDataSentakuRec> rows;
        std::vector<std::string> names;
    } const cases[] = {
        {"the same code, name and year: the list number",
         {row(30, "A001", "X", 2024), row(31, "A001", "X", 2024)},
         {"A001_X_2024.xml", "A001_X_2024_31.xml"}},
        {"the numbered name is another row's own",
         {row(30, "A001", "X", 2024), row(31, "A001", "X_2024", 31), row(31, "A001", "X", 2024)},
         {"A001_X_2024.xml", "A001_X_2024_31.xml", "A001_X_2024_31_2.xml"}},
        {"the numbered name comes first",
         {row(5, "A001", "X_2024", 31), row(30, "A001", "X", 2024), row(31, "A001", "X", 2024)},
         {"A001_X_2024_31.xml", "A001_X_2024.xml", "A001_X_2024_31_2.xml"}},
        {"names that differ in case only",
         {row(1, "a001", "X", 2024), row(2, "A001", "x", 2024)},
         {"a001_X_2024.xml", "A001_x_2024_2.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TBatchExport::FileNamesOf(c.rows), c.names);
    }
}

TEST(CommandLineExportAllNames, TheAllOptionsGoTogether) {
    const std::vector<std::vector<std::string>> refused = {
        {"--export", "--all", "--operator", "12"},
        {"--export", "--all", "--operator", "12", "--output-dir", "d", "--output", "f.xml"},
        {"--export", "--all", "--operator", "12", "--output-dir", "d", "--data-no", "1"},
        {"--export", "--operator", "12", "--data-no", "1", "--force"},
        {"--export", "--operator", "12", "--list", "--force"},
        {"--export", "--operator", "12", "--data-no", "1", "--output-dir", "d"},
    };
    for (const auto& arguments : refused) {
        EXPECT_THROW(TCommandLineExport::Parse(arguments), std::invalid_argument)
            << platform::join(arguments, " ");
    }
    const auto options = TCommandLineExport::Parse(
        {"--export", "--all", "--operator", "12", "--output-dir", "d", "--force", "--strict"});
    EXPECT_TRUE(options.all && options.force && options.strict);
    EXPECT_EQ(options.outputDir, "d");
}

}  // namespace
}  // namespace rendo
