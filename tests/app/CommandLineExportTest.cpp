// The command-line export run as the program it is, against the sample
// installation: the intermediate files of the sample datasets byte for byte,
// the figure every sample asset stands for, the datasets the wizard would
// refuse, the failures that must leave no file, and the same export through
// the database server.
//
// The golden files under golden/ are the export's own output, kept after
// every figure in them was worked out by hand from the sample catalogue.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/TCommandLineAdvice.h"
#include "app/TCommandLineExport.h"
#include "app/TDatasetAcceptance.h"
#include "app/TIntermediateFileSummary.h"
#include "app/TVersionCheck.h"
#include "depreciation/Wareki.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "tests/app/ChildProcess.h"
#include "tests/app/ExportRun.h"
#include "tests/app/TestInstallation.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/TcpRelay.h"
#include "tests/support/TempDir.h"
#include "tools/TSampleCatalogue.h"

namespace rendo {
namespace {

using platform::joinPath;
using test::ExportRun;
using test::ProgramResult;
using test::TempDir;
using test::TestInstallation;

// Operator 12 is the ordinary user of the sample installation and 99 the administrator; the
// refusal cases show that only 99 may open dataset 3.
const std::string kOperator = "12";
const std::string kOperatorPassword = "tanto";
const std::string kAdmin = "99";
const std::string kAdminPassword = "kanri";

// Reads a file under RENDO_GOLDEN_DIR as raw bytes. A missing golden file throws with its name, so
// a test fails loudly instead of comparing against an empty string.
std::string golden(const std::string& name) {
    const auto bytes = platform::readFileBytes(joinPath(RENDO_GOLDEN_DIR, name));
    if (!bytes) {
        throw std::runtime_error("no golden file " + name);
    }
    return *bytes;
}

// One SISAN element: its fields in file order, each text as an XML reader of
// the file sees it (escaped once, where the file carries it escaped twice).
using Item = std::vector<std::pair<std::string, std::string>>;

// Converts the CP932 bytes to UTF-8 and rewrites the declaration to match, because a declaration
// still saying Shift_JIS would make the parser decode the converted text a second time. It then
// collects every SISAN under every DATA child of the root, in document order, and skips other
// elements.
std::vector<Item> itemsOf(const std::string& fileBytes) {
    std::string text = platform::cp932ToUtf8(fileBytes);
    text = platform::replaceAll(text, "encoding=\"Shift_JIS\"", "encoding=\"UTF-8\"");
    // XML_PARSE_NONET keeps the parser from fetching anything over the network, and the unique_ptr
    // frees the tree on every return and on the throw below.
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), "export.xml", nullptr,
                      XML_PARSE_NONET),
        &xmlFreeDoc);
    // A file that is not well-formed yields a null document, and this includes the empty string
    // that a missing export file reads as.
    if (!doc) {
        throw std::runtime_error("the file is not well-formed XML");
    }
    auto named = [](xmlNode* node, const char* name) {
        return node->type == XML_ELEMENT_NODE &&
               std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
    };
    std::vector<Item> items;
    // A parsed, well-formed document always has a root element, so its children can be walked once
    // doc is non-null.
    for (xmlNode* part = xmlDocGetRootElement(doc.get())->children; part; part = part->next) {
        if (!named(part, "DATA")) {
            continue;
        }
        for (xmlNode* sisan = part->children; sisan; sisan = sisan->next) {
            if (!named(sisan, "SISAN")) {
                continue;
            }
            Item item;
            // Each child node of a SISAN becomes one pair of name and full text content, in file
            // order. xmlNodeGetContent returns an allocated copy, which is freed right after it is
            // copied into the item.
            for (xmlNode* f = sisan->children; f; f = f->next) {
                xmlChar* content = xmlNodeGetContent(f);
                item.emplace_back(reinterpret_cast<const char*>(f->name),
                                  reinterpret_cast<const char*>(content));
                xmlFree(content);
            }
            items.push_back(std::move(item));
        }
    }
    return items;
}

// Returns the first field of that name. A missing field gives a marker text that no expected value
// equals, so an expected empty text (as for SYOUKYAKUKIKAN "") cannot pass on an absent element,
// and the failure shows which one is missing.
std::string fieldOf(const Item& item, const std::string& name) {
    for (const auto& [element, text] : item) {
        if (element == name) {
            return text;
        }
    }
    return "<" + name + " missing>";
}

// Whether the process blocks SIGTERM (its SigBlk line in /proc).
bool stopSignalsHeld(pid_t pid) {
    // Reads the Linux /proc status file of the process. A process that is already gone gives no
    // lines, and the answer is then false.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (platform::startsWith(line, "SigBlk:")) {
            // Skips the 7 characters of "SigBlk:" and reads the rest as hex. Bit n-1 stands for
            // signal n, so SIGTERM (15 on Linux) is bit 14, and a mask of 0x4000 alone returns
            // true.
            const unsigned long long mask =
                std::stoull(platform::trim(line.substr(7)), nullptr, 16);
            return (mask & (1ULL << (SIGTERM - 1))) != 0;
        }
    }
    return false;
}

// Every test gets the installation built once for the run and a fresh temporary folder. m_run is
// declared after both because members are initialised in declaration order and it keeps references
// to them.
class CommandLineExport : public ::testing::Test {
protected:
    // Exports one data-list number into file. The password goes to m_run separately, never into
    // the arguments, since the program refuses a password given on the command line.
    ProgramResult exportData(const std::string& dataNo, const std::string& file,
                             const std::string& operatorCode = kOperator,
                             const std::string& password = kOperatorPassword,
                             const std::function<void(pid_t)>& whileRunning = {}) {
        return m_run(
            {"--export", "--operator", operatorCode, "--data-no", dataNo, "--output", file},
            password, whileRunning);
    }

    const TestInstallation& m_installation = TestInstallation::Shared();
    TempDir m_dir;
    ExportRun m_run{m_dir, m_installation};
};

// Each case runs a whole export and then checks the exact standard output, the exact standard
// error and the written file byte for byte against its golden copy.
TEST_F(CommandLineExport, TheFileOfEverySampleDatasetIsItsGoldenFile) {
    struct Case {
        const char* what;
        std::vector<std::string> dataset;
        std::string operatorCode;
        std::string password;
        const char* golden;
        std::string summary = "";  // printed after the path with --summary
        // Expected standard error. Only the first case has any, because its dataset holds an asset
        // acquired after the fiscal year.
        std::string err = "";
    } const cases[] = {
        // The totals are the sums of the golden file's items.
        {"general business with every depreciation case, summarised",
         {"--data-no", "1", "--summary"},
         kOperator,
         kOperatorPassword,
         "general.xml",
         "  顧問先名            : 山田太郎\n"
         "  事業年度            : 2024年1月1日～2024年12月31日（令和6年1月1日～令和6年12月31日）\n"
         "  減価償却資産        : 24 件（うち少額減価償却資産の集計 1 件）\n"
         "  取得価額の合計      : 18,017,036 円\n"
         "  普通償却費の合計    : 1,330,857 円\n"
         "  必要経費算入額の合計: 1,441,388 円\n"
         "  未償却残高の合計    : 3,970,131 円\n",
         // The asset dated after the year is left out, and the user hears of it.
         "会計期間より後に取得した資産 1 件は、この年度の中間ファイルに含めていません。\n"},
        {"real estate, chosen by its folder",
         {"--data-dir", joinPath(m_installation.dataDir, "data/0002")},
         kOperator,
         kOperatorPassword,
         "real-estate.xml"},
        {"the clinic, open to the administrator",
         {"--data-no", "3"},
         kAdmin,
         kAdminPassword,
         "clinic.xml"},
        {"agriculture, whose name holds a character outside JIS X 0208",
         {"--data-no", "4"},
         kOperator,
         kOperatorPassword,
         "agriculture.xml"},
        {"a short first year", {"--data-no", "7"}, kOperator, kOperatorPassword, "short-year.xml"},
    };
    // Each case writes to a file named after its golden file in the test folder, so no case
    // overwrites another's output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = m_dir.file(c.golden);
        std::vector<std::string> arguments{"--export", "--operator", c.operatorCode, "--output",
                                           file};
        // The dataset is chosen after the common options, either by data-list number or, in the
        // second case, by folder.
        arguments.insert(arguments.end(), c.dataset.begin(), c.dataset.end());
        const ProgramResult result = m_run(arguments, c.password);
        EXPECT_EQ(result.exitCode, TCommandLineExport::kCreated);
        // Standard output is the created file's path on its own line, followed by the summary
        // lines when --summary was given.
        EXPECT_EQ(result.out, file + "\n" + c.summary);
        EXPECT_EQ(result.err, c.err);
        // EXPECT_TRUE on == keeps a mismatch from printing two whole XML files, and the message
        // names the two files to compare. A missing file reads as nullopt, which never equals the
        // golden bytes.
        EXPECT_TRUE(platform::readFileBytes(file) == golden(c.golden))
            << "compare " << file << " with tests/app/golden/" << c.golden;
    }
}

// For every sample dataset, checks chosen fields of each SISAN item. The shows text of each asset
// traces the arithmetic behind its expected figures.
TEST_F(CommandLineExport, EverySampleAssetShowsItsCaseInTheFile) {
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // count is the item's 1-based position in the file and also the index into the parsed items.
    struct Asset {
        int count;          // SISAN Count
        const char* shows;  // the case, and where its figures come from
        Fields fields;
    };
    struct Dataset {
        int dataNo;
        std::string operatorCode;
        std::string password;
        std::vector<Asset> assets;  // every item of the file, in order
    };
    // Expected values are the field texts as the file holds them, and an empty string expects the
    // element to be present with no text. Example, SISAN 1 of the general dataset: 1,000,000 x
    // 0.100 gives 100,000 a year; 9 of 12 months gives 75,000, which leaves 925,000 unamortised.
    const Dataset datasets[] = {
        {TSampleCatalogue::kGeneral,
         kOperator,
         kOperatorPassword,
         {
             {1,
              "straight line in the year, 9 months: 1,000,000 x 0.100 x 9/12",
              {{"SISANMEI", "事務所用パソコン"},
               {"SYUTOKUNENGETU_GENGO", "令和"},
               {"SYUTOKUNENGETU_NEN", "6"},
               {"SYUTOKUNENGETU_TUKI", "4"},
               {"SYOUKYAKUHOUHOU", "2"},
               {"SYOUKYAKURITU", "9.999"},
               {"SYOUKYAKUKIKAN", "9"},
               {"FUTUUSYOUKYAKUHI", "75000"},
               {"MISYOUKYAKUZANDAKA", "925000"}}},
             {2,
              "200 %: 52,428 before adjustment below the guarantee 65,520; revised 262,144 x "
              "0.250",
              {{"SYUTOKUNENGETU_NEN", "1"},
               {"SYOUKYAKUHOUHOU", "1"},
               {"KAITEISYOUKYAKURITU", "9.999"},
               {"SYOUKYAKUHOSYOUGAKU", "65520"},
               {"CHOUSEIMAESYOUKYAKUGAKU", "52428"},
               {"KAITEISYUTOKUKAGAKU", "262144"},
               {"FUTUUSYOUKYAKUHI", "65536"},
               {"TEKIYOU_JYOUDAN", "改定償却"},
               {"TEKIYOU_GEDAN", "配送用"}}},
             {3,
              "250 % kept: 33,371 below 44,480; 133,484 x 0.334 = 44,583.656",
              {{"KEIKASOTI", "1"},
               {"SYOUKYAKUHOSYOUGAKU", "44480"},
               {"CHOUSEIMAESYOUKYAKUGAKU", "33371"},
               {"FUTUUSYOUKYAKUHI", "44583"},
               {"TEKIYOU_JYOUDAN", "改定償却"},
               {"TEKIYOU_GEDAN", "店舗"}}},
             {4,
              "moved to 200 %: guarantee 400,000 x 0.07909 = 31,636 below 300,000 x 0.250",
              {{"SYOUKYAKUHOUHOU", "6"},
               {"SYOUKYAKUMEI", "定率"},
               {"SYOUKYAKURITU", "0.250"},
               {"KAITEISYOUKYAKURITU", "0.334"},
               {"SYOUKYAKUHOSYOUGAKU", "31636"},
               {"KAITEISYUTOKUKAGAKU", "0"},
               {"FUTUUSYOUKYAKUHI", "75000"},
               {"TEKIYOU_JYOUDAN", "200%定率法"},
               {"TEKIYOU_GEDAN", "店舗"}}},
             {5,
              "200 % in the year, 3 months: 500,000 x 0.400 x 3/12; guarantee 54,000 below "
              "200,000",
              {{"SYOUKYAKUKIKAN", "3"},
               {"SYOUKYAKUHOSYOUGAKU", "54000"},
               {"CHOUSEIMAESYOUKYAKUGAKU", "200000"},
               {"FUTUUSYOUKYAKUHI", "50000"},
               {"TEKIYOU_JYOUDAN", ""}}},
             {6,
              "old declining balance stops at 5 % of cost: 60,000 - 50,000",
              {{"SYOUKYAKUHOSYOUGAKU", ""},
               {"FUTUUSYOUKYAKUHI", "10000"},
               {"MISYOUKYAKUZANDAKA", "50000"}}},
             {7,
              "old rules below 5 %: (50,000 - 1) x 12/60 = 9,999.8, truncated",
              {{"SYUTOKUNENGETU_GENGO", "平成"},
               {"SYUTOKUNENGETU_NEN", "15"},
               {"FUTUUSYOUKYAKUHI", "9999"},
               {"MISYOUKYAKUZANDAKA", "40001"}}},
             {8,
              "old straight line on 90 % of cost: 1,800,000 x 0.050",
              {{"SISANMEI", "倉庫&lt;旧&gt;"},
               {"SYOUKYAKUKISOKINGAKU", "1800000"},
               {"FUTUUSYOUKYAKUHI", "90000"}}},
             {9,
              "80 % business use: 60,000 x 80 %",
              {{"SISANMEI", "応接セット&amp;テーブル"},
               {"JIGYOUSENYUWARIAI", "80.0"},
               {"FUTUUSYOUKYAKUHI", "60000"},
               {"HITUYOUKEIHISANNYUUGAKU", "48000"},
               {"TEKIYOU_JYOUDAN", "自宅兼用&quot;応接室&quot;"}}},
             {10,
              "end of life: 100,000 would pass the book value 10,001",
              {{"FUTUUSYOUKYAKUHI", "10000"}, {"MISYOUKYAKUZANDAKA", "1"}}},
             {11,
              "book value 1 yen: nothing more",
              {{"FUTUUSYOUKYAKUHI", "0"}, {"MISYOUKYAKUZANDAKA", "1"}}},
             {12,
              "equal yearly amounts: 300,000 / 3",
              {{"SYOUKYAKUHOUHOU", "4"}, {"FUTUUSYOUKYAKUHI", "100000"}}},
             {13,
              "lump sum, first year: 200,000 x 12/36 = 66,666.67",
              {{"SYOUKYAKUHOUHOU", "3"},
               {"SYOUKYAKURITU", "1/3"},
               {"TAIYOUNENSU", ""},
               {"SYOUKYAKUKIKAN", "11"},
               {"FUTUUSYOUKYAKUHI", "66666"}}},
             {14,
              "lump sum, third year takes the remainder",
              {{"FUTUUSYOUKYAKUHI", "66668"}, {"MISYOUKYAKUZANDAKA", "0"}}},
             {15,
              "lease term: base 600,000; the last year stops at the guaranteed residual: "
              "125,000 - 50,000",
              {{"SYOUKYAKUHOUHOU", "6"},
               {"SYOUKYAKUMEI", "リース"},
               {"SYOUKYAKUKISOKINGAKU", "600000"},
               {"TAIYOUNENSU", "60"},
               {"FUTUUSYOUKYAKUHI", "75000"},
               {"MISYOUKYAKUZANDAKA", "50000"},
               {"TEKIYOU_JYOUDAN", "リース契約 No.58"}}},
             {16,
              "retired in June: 600,000 x 0.167 x 6/12",
              {{"SISANMEI", "除却済み備品"},
               {"SYOUKYAKUKIKAN", "6"},
               {"FUTUUSYOUKYAKUHI", "50100"}}},
             {17,
              "sold: guarantee 198,220 above 133,200; revised 400,000 x 0.334",
              {{"SISANMEI", "売却済み車両"},
               {"SYOUKYAKUHOSYOUGAKU", "198220"},
               {"CHOUSEIMAESYOUKYAKUGAKU", "133200"},
               {"KAITEISYUTOKUKAGAKU", "400000"},
               {"FUTUUSYOUKYAKUHI", "133600"},
               {"TEKIYOU_JYOUDAN", "改定償却"}}},
             {18,
              "rate, base and depreciation typed in",
              {{"SYOUKYAKUKISOKINGAKU", "800000"}, {"FUTUUSYOUKYAKUHI", "111111"}}},
             {19,
              "revised cost typed in: 300,000 x 0.250",
              {{"KAITEISYUTOKUKAGAKU", "300000"},
               {"FUTUUSYOUKYAKUHI", "75000"},
               {"TEKIYOU_JYOUDAN", "改定償却"}}},
             {20,
              "no method in the ledger: an ordinary asset without depreciation",
              {{"SISANMEI", "未定資産"},
               {"SYOUKYAKUHOUHOU", ""},
               {"FUTUUSYOUKYAKUHI", "0"},
               {"MISYOUKYAKUZANDAKA", "50000"}}},
             {21,
              "first day of 令和: 750,000 x 0.067",
              {{"SYUTOKUNENGETU_GENGO", "令和"},
               {"SYUTOKUNENGETU_NEN", "1"},
               {"SYUTOKUNENGETU_TUKI", "5"},
               {"FUTUUSYOUKYAKUHI", "50250"}}},
             {22,
              "last day of 平成; 100,000 would reach the book value",
              {{"SYUTOKUNENGETU_GENGO", "平成"},
               {"SYUTOKUNENGETU_NEN", "31"},
               {"SYUTOKUNENGETU_TUKI", "4"},
               {"FUTUUSYOUKYAKUHI", "99999"}}},
             {23,
              "80 % of 12,345 yen",
              {{"FUTUUSYOUKYAKUHI", "12345"}, {"HITUYOUKEIHISANNYUUGAKU", "9876"}}},
             {24,
              "small assets of the year: cost 100,000 + 50,001; into expenses 100,000 + "
              "50,001 x 50 % (25,000.5 truncated); the earlier year's one is in neither list; "
              "the ordinary asset dated after the year is left out",
              {{"SISANMEI", "少額減価償却資産"},
               {"SYUTOKUNENGETU_GENGO", "令和"},
               {"SYUTOKUNENGETU_NEN", "6"},
               {"SYUTOKUNENGETU_TUKI", ""},
               {"SYUTOKUKINGAKU", "150001"},
               {"SYOUKYAKUHOUHOU", "6"},
               {"SYOUKYAKUMEI", "少額"},
               {"HITUYOUKEIHISANNYUUGAKU", "125000"},
               {"TEKIYOU_JYOUDAN", "措法28の2"},
               {"TEKIYOU_GEDAN", "（明細は別途保管）"}}},
         }},
        {TSampleCatalogue::kRealEstate,
         kOperator,
         kOperatorPassword,
         {
             {1, "30,000,000 x 0.022", {{"FUTUUSYOUKYAKUHI", "660000"}}},
             {2, "2,000,000 x 0.067", {{"FUTUUSYOUKYAKUHI", "134000"}}},
             {3,
              "moved to 200 %, which the real-estate statement does not carry: 500,000 x 0.200",
              {{"SYOUKYAKUHOUHOU", "1"},
               {"SYOUKYAKUMEI", ""},
               {"SYOUKYAKUHOSYOUGAKU", "52416"},
               {"FUTUUSYOUKYAKUHI", "100000"},
               {"TEKIYOU_JYOUDAN", ""}}},
             {4, "old rules below 5 %, rounded half up: 9,999.8", {{"FUTUUSYOUKYAKUHI", "10000"}}},
             {5, "123,450 x 0.077 = 9,505.65, rounded half up", {{"FUTUUSYOUKYAKUHI", "9506"}}},
         }},
        {TSampleCatalogue::kClinic,
         kAdmin,
         kAdminPassword,
         {
             {1,
              "200 %: 1,667,834 x 0.333 = 555,388.722 above the guarantee 3,000,000 x 0.09911",
              {{"SYOUKYAKUHOSYOUGAKU", "297330"}, {"FUTUUSYOUKYAKUHI", "555388"}}},
             {2, "1,500,000 x 0.200", {{"FUTUUSYOUKYAKUHI", "300000"}}},
             {3, "one small asset of the year", {{"SYUTOKUKINGAKU", "80000"}}},
         }},
        {TSampleCatalogue::kAgriculture,
         kOperator,
         kOperatorPassword,
         {
             {1, "3,000,000 x 0.143", {{"FUTUUSYOUKYAKUHI", "429000"}}},
             {2, "1,234,567 x 0.100 = 123,456.7, rounded up", {{"FUTUUSYOUKYAKUHI", "123457"}}},
             {3,
              "33.3 % of 1,001 yen = 333.333, rounded up",
              {{"JIGYOUSENYUWARIAI", "33.3"},
               {"FUTUUSYOUKYAKUHI", "1001"},
               {"HITUYOUKEIHISANNYUUGAKU", "334"}}},
             {4, "old declining balance: 100,000 x 0.250", {{"FUTUUSYOUKYAKUHI", "25000"}}},
             {5,
              "small asset at 70 %: cost 99,999; 69,999.3 rounded up into expenses",
              {{"SYUTOKUKINGAKU", "99999"}, {"HITUYOUKEIHISANNYUUGAKU", "70000"}}},
         }},
        {TSampleCatalogue::kShortYear,
         kOperator,
         kOperatorPassword,
         {
             {1,
              "an individual's six months: 1,000,000 x 0.100 x 6/12",
              {{"SYOUKYAKUKIKAN", "6"}, {"FUTUUSYOUKYAKUHI", "50000"}}},
             {2, "200 %: 500,000 x 0.400 x 6/12", {{"FUTUUSYOUKYAKUHI", "100000"}}},
             {3,
              "old rules, the life's own rate: 300,000 x 0.206 x 6/12",
              {{"FUTUUSYOUKYAKUHI", "30900"}, {"MISYOUKYAKUZANDAKA", "269100"}}},
             {4, "old rules, life 60: 2,000,000 x 0.038 x 6/12", {{"FUTUUSYOUKYAKUHI", "38000"}}},
             {5,
              "lump sum: an individual takes a full third, 90,000 / 3",
              {{"SYOUKYAKUKIKAN", "5"}, {"FUTUUSYOUKYAKUHI", "30000"}}},
         }},
    };
    // Datasets that only the administrator may open (the clinic) run with that operator's code and
    // password.
    for (const Dataset& d : datasets) {
        SCOPED_TRACE("data-list number " + std::to_string(d.dataNo));
        // A file of its own for each client (another client's is not replaced).
        const std::string file = m_dir.file("export-" + std::to_string(d.dataNo) + ".xml");
        const ProgramResult result =
            exportData(std::to_string(d.dataNo), file, d.operatorCode, d.password);
        // ASSERT returns from the whole test, so a failed export skips the datasets after it, and
        // its standard error is printed.
        ASSERT_EQ(result.exitCode, TCommandLineExport::kCreated) << result.err;
        // A missing file reads as an empty string, which itemsOf refuses by throwing.
        const std::vector<Item> items = itemsOf(platform::readFileBytes(file).value_or(""));
        // The item counts must agree first, because each asset below picks its item by its count.
        ASSERT_EQ(items.size(), d.assets.size());
        for (const Asset& asset : d.assets) {
            SCOPED_TRACE("SISAN " + std::to_string(asset.count) + ": " + asset.shows);
            // Count 1 is items[0]. at() throws instead of reading past the end if a count is out
            // of range.
            const Item& item = items.at(static_cast<size_t>(asset.count) - 1);
            for (const auto& [name, expected] : asset.fields) {
                EXPECT_EQ(fieldOf(item, name), expected) << name;
            }
        }
    }
}

// Each refusal must end with its exit code and exact message on standard error, print nothing on
// standard output, and create no file. The dataset checks (not a personal dataset, too old a
// version, no permission) end with kStopped; the others end with kFailed.
TEST_F(CommandLineExport, EveryRefusalEndsWithItsMessageAndNoFile) {
    const std::string missingFolder = m_dir.file("no-such-dataset");
    // The folder that holds a dataset's database, which the fiscal-year messages name on their
    // last line.
    auto folderOf = [&](int rec) {
        return platform::extractFileDir(m_installation.DatasetDatabase(rec));
    };
    struct Case {
        const char* what;
        std::vector<std::string> dataset;
        std::string password;
        int exitCode;
        std::string message;
    } const cases[] = {
        {"a corporation's dataset",
         {"--data-no", "5"},
         kOperatorPassword,
         TCommandLineExport::kStopped,
         "指定された会計データは個人データではありません。\nもう一度、選びなおしてください。\n"},
        {"data version 9.5.0",
         {"--data-no", "6"},
         kOperatorPassword,
         TCommandLineExport::kStopped,
         "このプログラムで処理できるデータバージョンに達していません。\n"
         "データバージョン:10.0.0以降のデータを選択して下さい。\n"},
        {"the clinic, which operator 12 may not use",
         {"--data-no", "3"},
         kOperatorPassword,
         TCommandLineExport::kStopped,
         "このデータを扱う権限がありません。\n"},
        {"a wrong password",
         {"--data-no", "1"},
         kAdminPassword,
         TCommandLineExport::kFailed,
         "コードまたはパスワードが違います。\n正しいコードまたはパスワードを入力して下さい。\n"},
        {"a number the data list does not hold",
         {"--data-no", "99"},
         kOperatorPassword,
         TCommandLineExport::kFailed,
         "データリストに番号 99 の会計データが登録されていません。\n"},
        {"a dataset folder that does not exist",
         {"--data-dir", missingFolder},
         kOperatorPassword,
         TCommandLineExport::kFailed,
         "会計データのフォルダが見つかりません。\n" + missingFolder + "\n"},
        // Once written with the date 1899-12-30.
        {"a dataset without a fiscal year",
         {"--data-no", std::to_string(TestInstallation::kNoFiscalYear)},
         kOperatorPassword,
         TCommandLineExport::kFailed,
         "会計データの会計期間が正しくないため、処理できません。\n期首 未設定 期末 未設定\n"
         "会計データ:" +
             folderOf(TestInstallation::kNoFiscalYear) + "\n"},
        // Once written with 明治63670年.
        {"a fiscal year before every era",
         {"--data-no", std::to_string(TestInstallation::kYearOne)},
         kOperatorPassword,
         TCommandLineExport::kFailed,
         "会計データの会計期間が正しくないため、処理できません。\n期首 0001-01-01 期末 "
         "0001-12-31\n会計データ:" +
             folderOf(TestInstallation::kYearOne) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses the same output name. Since none of them may create it, fileExists below
        // tests each case on its own.
        const std::string file = m_dir.file("refused.xml");
        std::vector<std::string> arguments{"--export", "--operator", kOperator, "--output", file};
        arguments.insert(arguments.end(), c.dataset.begin(), c.dataset.end());
        const ProgramResult result = m_run(arguments, c.password);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(platform::fileExists(file));
    }
}

// A file standing for last year's export is made first. A failed export must leave its bytes as
// they were, leave no other entry in the folder, and set the dataset's STATUS back to 1.
TEST_F(CommandLineExport, AnExportThatFailsLeavesTheOldFileAsItWas) {
    struct Case {
        const char* what;
        int dataNo;
        std::string message;
    } const cases[] = {
        {"an asset without acquisition date", TestInstallation::kNoAcquisitionDate,
         std::string("取得年月が設定されていません。\n資産名:") + TestInstallation::kUndatedAsset +
             "\n\n中間ファイルの作成に失敗しました。\n"},
        // The statement reader reports the year it cannot compute; the export
        // then refuses the incomplete lists.
        {"a year of thirteen months", TestInstallation::kThirteenMonths,
         "青色申告決算書レコードの取得に失敗しました。\n\n[詳細情報]\n"
         "会計期間が12ヶ月を超えているため、減価償却費を計算できません。\n"
         "期首 2024-01-01 期末 2025-01-31\n"
         "減価償却資産の計算を完了できなかったため、中間ファイルを作成できません。\n"
         "ExportData(減価償却資産の取得)\n\n"
         "中間ファイルの作成に失敗しました。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case, so the entry count of 1 below counts only last year's file.
        const TempDir target;
        const std::string lastYear =
            "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<REPORT>the file of last "
            "year</REPORT>";
        const std::string file = target.write("last-year.xml", lastYear);
        const ProgramResult result = exportData(std::to_string(c.dataNo), file);
        EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed);
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(platform::readFileBytes(file), lastYear);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.path()), {}), 1)
            << "nothing else is left in the folder";
        // The folder name is "data/" plus the number padded to at least four digits (number 12
        // gives data/0012). The 16 bytes hold that name and its terminator.
        char folder[16];
        std::snprintf(folder, sizeof folder, "data/%.4d", c.dataNo);
        const platform::IniFile information(
            joinPath(joinPath(m_installation.dataDir, folder), "hmacc.ini"));
        EXPECT_EQ(information.readString("DATASTS", "STATUS"), "1")
            << "the dataset is closed again, not left in use";
    }
}

// Output paths that are databases, lie inside the data folder, are other files, FIFOs, or links to
// any of these are refused. The path is named in the message, the target keeps its contents, and
// the stored EXPORTFILE setting stays as it was.
TEST_F(CommandLineExport, TheFileNeverReplacesADatabaseOrAFileThatIsNotAnIntermediateFile) {
    const std::string dataset = joinPath(m_installation.dataDir, "data/0001/hmacc.fdb");
    const std::string system = joinPath(m_installation.dataDir, "data/hmaccdef.fdb");
    const std::string settings = joinPath(m_installation.dataDir, "ini/Soranis.ini");
    const std::string letter = m_dir.write("letter.txt", "to the tax office");
    const std::string fifo = m_dir.file("pipe.xml");
    // A FIFO in mode 0600 in place of the output file. At the end, lstat shows it is still a FIFO
    // and was not replaced by a regular file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string linkToLetter = m_dir.file("link-to-letter.xml");
    std::filesystem::create_symlink(letter, linkToLetter);
    const std::string linkToDatabase = m_dir.file("link-to-database.xml");
    std::filesystem::create_symlink(dataset, linkToDatabase);
    const std::string copyOfDatabase = m_dir.file("copy.fdb");
    // A copy of the dataset outside the installation has no data-folder location to refuse, so it
    // gets its own message for being a database.
    std::filesystem::copy_file(dataset, copyOfDatabase);

    const std::string inInstallation =
        "会計データのフォルダの中には中間ファイルを作成できません。\n"
        "別のフォルダを指定してください。\n";
    const std::string notIntermediate =
        "指定されたファイルは中間ファイルではないため、上書きできません。\n"
        "別のファイル名を指定してください。\n";
    struct Case {
        std::string output;
        std::string message;
    } const cases[] = {
        {dataset, inInstallation},
        {system, inInstallation},
        {joinPath(m_installation.dataDir, "data/0001/new.xml"), inInstallation},
        {linkToDatabase, inInstallation},
        {copyOfDatabase,
         "指定されたファイルは会計データベースのため、中間ファイルで置き換えることはできません。"
         "\n"},
        {letter, notIntermediate},
        {linkToLetter, notIntermediate},
        {fifo, "指定された中間ファイルは通常のファイルではないため、作成できません。\n"},
    };
    // Reads the last exported path from the linkage settings afresh on each call.
    auto lastFile = [&] {
        return platform::IniFile(settings).readString("SYOTOKUZEI_G", "EXPORTFILE");
    };
    const std::string lastBefore = lastFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // The database cases are the three .fdb paths and the link to the dataset. Opening the
        // dataset may change those files, so only their not being XML is checked for them.
        const bool database = platform::endsWith(c.output, ".fdb") || c.output == linkToDatabase;
        // A FIFO is not read, because a read with no writer would block. For the other paths the
        // bytes are read from the target that writeTargetOf gives for the path.
        const auto before = c.output == fifo
                                ? std::nullopt
                                : platform::readFileBytes(platform::writeTargetOf(c.output));
        const ProgramResult result = exportData("1", c.output);
        EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed);
        // Every refusal in this test ends with the output path on a line of its own.
        EXPECT_EQ(result.err, c.message + c.output + "\n");
        EXPECT_EQ(result.out, "");
        const auto after = c.output == fifo
                               ? std::nullopt
                               : platform::readFileBytes(platform::writeTargetOf(c.output));
        if (database) {
            // Opening the dataset touches its own file; it must still be a
            // database, not the XML file.
            ASSERT_TRUE(after.has_value());
            EXPECT_FALSE(platform::startsWith(*after, "<?xml"));
        } else {
            // Anything that is not a database must be byte for byte as before. A path that did not
            // exist, such as new.xml in the dataset folder, stays nullopt.
            EXPECT_TRUE(after == before);
        }
        EXPECT_EQ(lastFile(), lastBefore) << "a refused path is not stored as the last file";
    }
    // Checked once after all the cases: lstat does not follow the FIFO, so a regular file put in
    // its place would show here.
    struct stat entry {};
    ASSERT_EQ(::lstat(fifo.c_str(), &entry), 0);
    EXPECT_TRUE(S_ISFIFO(entry.st_mode));

    // An earlier intermediate file behind a link is replaced through the
    // link, and only a file created is remembered.
    const std::string earlier = m_dir.file("earlier.xml");
    // Dataset 2 belongs to another client, which is why the export through the link below needs
    // --force.
    ASSERT_EQ(exportData("2", earlier).exitCode, TCommandLineExport::kCreated);
    const std::string link = m_dir.file("link.xml");
    std::filesystem::create_symlink(earlier, link);
    // The earlier file is another client's: replaced when the command says so.
    const ProgramResult result =
        m_run({"--export", "--operator", kOperator, "--data-no", "1", "--output", link, "--force"},
              kOperatorPassword);
    EXPECT_EQ(result.exitCode, TCommandLineExport::kCreated) << result.err;
    // After the forced export the link is still a link, the file it points to holds the general
    // export, and EXPORTFILE stores the path as given, which is the link.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(platform::readFileBytes(earlier) == golden("general.xml"));
    EXPECT_EQ(platform::IniFile(settings).readString("SYOTOKUZEI_G", "EXPORTFILE"), link);
}

// The refusal names the client and year found in the file and those of the new export, and the
// file stays as it was. --force then replaces it, and a later export for the same client and year
// needs no --force.
TEST_F(CommandLineExport, AnotherClientsFileIsReplacedOnlyWhenTheCommandSaysSo) {
    const std::string file = m_dir.file("rendo.xml");
    ASSERT_EQ(exportData("2", file).exitCode, TCommandLineExport::kCreated);
    const auto theirs = platform::readFileBytes(file);

    const ProgramResult refused = exportData("1", file);
    EXPECT_EQ(refused.exitCode, TCommandLineExport::kFailed);
    EXPECT_EQ(refused.err,
              "指定されたファイルには、別の顧問先の中間ファイルがあります。\n\n"
              "  ファイルにある中間ファイル: 佐藤花子（2024/01/01～2024/12/31）\n"
              "  これから作成する中間ファイル: 山田太郎（2024/01/01～2024/12/31）\n" +
                  file + "\n置き換える場合は --force を指定してください。\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(platform::readFileBytes(file) == theirs);

    const ProgramResult forced =
        m_run({"--export", "--operator", kOperator, "--data-no", "1", "--output", file, "--force"},
              kOperatorPassword);
    EXPECT_EQ(forced.exitCode, TCommandLineExport::kCreated) << forced.err;
    EXPECT_TRUE(platform::readFileBytes(file) == golden("general.xml"));
    // The client's own file of the same year is replaced as before.
    EXPECT_EQ(exportData("1", file).exitCode, TCommandLineExport::kCreated);
}

// Unusual ledger contents give either a file that itemsOf can parse, checked through its only
// item, or a failure that names the asset and leaves no file.
TEST_F(CommandLineExport, OddLedgersGiveAFileThatParsesOrARefusalNamingTheAsset) {
    struct Case {
        const char* what;
        int dataNo;
        int exitCode;
        std::string err;
        std::vector<std::pair<std::string, std::string>> fields;  // of the only item
    } const cases[] = {
        {"control characters in a name and a remark become blanks",
         TestInstallation::kControlCharacters,
         TCommandLineExport::kCreated,
         "",
         {{"SISANMEI", "色付き [31m備品"}, {"TEKIYOU_JYOUDAN", "備考 あり"}}},
        {"a calendar year closing on the 20th is twelve months: 500,000 x 0.200",
         TestInstallation::kClosingOnThe20th,
         TCommandLineExport::kCreated,
         "",
         {{"SYOUKYAKUKIKAN", "12"}, {"FUTUUSYOUKYAKUHI", "100000"}}},
        {"depreciation months from 13 to 0",
         TestInstallation::kAbsurdMonths,
         TCommandLineExport::kFailed,
         std::string("資産の償却期間（13月～0月）が正しくないため、減価償却費を計算できません。"
                     "\n資産名:") +
             TestInstallation::kAbsurdAsset + "\n\n中間ファイルの作成に失敗しました。\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = m_dir.file("odd.xml");
        // The file is removed before each case, so fileExists and the parse see only this case's
        // output.
        std::filesystem::remove(file);
        const ProgramResult result = exportData(std::to_string(c.dataNo), file);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
        // Failing cases end here. Their field lists are empty because there is no file to read.
        if (c.exitCode != TCommandLineExport::kCreated) {
            EXPECT_FALSE(platform::fileExists(file));
            continue;
        }
        const std::vector<Item> items = itemsOf(platform::readFileBytes(file).value_or(""));
        ASSERT_EQ(items.size(), 1u);
        for (const auto& [name, expected] : c.fields) {
            EXPECT_EQ(fieldOf(items.front(), name), expected) << name;
        }
    }
}

// The same out-of-date dataset is exported twice. With --strict the warning ends in kStopped and
// no file; without it the same warning appears but the file is created.
TEST_F(CommandLineExport, ALedgerNotBroughtUpToDateIsNamedAndRefusedWhenStrict) {
    const std::string warning =
        "次の資産は、計算した普通償却費と会計データに登録された償却費合計または期末帳簿価額が"
        "合いません。\n会計データの減価償却を最新の状態にしてから、もう一度作成してください。\n"
        "資産名:" +
        std::string(TestInstallation::kOutOfDateAsset) + "\n";
    const std::string file = m_dir.file("out-of-date.xml");
    const std::vector<std::string> arguments{"--export",
                                             "--operator",
                                             kOperator,
                                             "--data-no",
                                             std::to_string(TestInstallation::kOutOfDate),
                                             "--output",
                                             file};

    std::vector<std::string> strict = arguments;
    strict.push_back("--strict");
    ProgramResult result = m_run(strict, kOperatorPassword);
    EXPECT_EQ(result.exitCode, TCommandLineExport::kStopped);
    EXPECT_EQ(result.err,
              warning + "--strict が指定されているため、中間ファイルを作成しません。\n");
    EXPECT_FALSE(platform::fileExists(file));

    // Without --strict the file keeps the stored figures, which the
    // accounting product shows, and the user is told which asset to update.
    result = m_run(arguments, kOperatorPassword);
    EXPECT_EQ(result.exitCode, TCommandLineExport::kCreated);
    EXPECT_EQ(result.err, warning);
    const std::vector<Item> items = itemsOf(platform::readFileBytes(file).value_or(""));
    ASSERT_EQ(items.size(), 2u);
    // The second of the two items keeps the ledger's stored figures: 100,000 depreciation, 90,000
    // into expenses and 210,000 left.
    EXPECT_EQ(fieldOf(items[1], "FUTUUSYOUKYAKUHI"), "100000");
    EXPECT_EQ(fieldOf(items[1], "HITUYOUKEIHISANNYUUGAKU"), "90000");
    EXPECT_EQ(fieldOf(items[1], "MISYOUKYAKUZANDAKA"), "210000");
}

// Depreciation months 0 to 0 mean no month of depreciation in the year: the
// assets kept so are written, and the one whose stored figures have a
// depreciation of the year is named. An asset retired in June whose months
// run to December is named too.
TEST_F(CommandLineExport, LedgerMonthsAreTakenWhereTheyCountAndNamedWhereTheyDisagree) {
    // items lists, for each item of the file in order, the fields to check. warning is the exact
    // standard error of a run that still creates the file.
    struct Case {
        const char* what;
        int dataNo;
        std::string warning;
        std::vector<std::vector<std::pair<std::string, std::string>>> items;
    } const cases[] = {
        {"months 0 to 0",
         TestInstallation::kMonthsZero,
         "次の資産は、計算した普通償却費と会計データに登録された償却費合計または期末帳簿価額が"
         "合いません。\n会計データの減価償却を最新の状態にしてから、もう一度作成してください。\n"
         "資産名:" +
             std::string(TestInstallation::kMonthsZeroAsset) + "\n",
         {{{"SISANMEI", "償却済みの備品"},
           {"SYOUKYAKUKIKAN", ""},
           {"FUTUUSYOUKYAKUHI", "0"},
           {"MISYOUKYAKUZANDAKA", "1"}},
          {{"SISANMEI", "方法未定の備品"}, {"SYOUKYAKUKIKAN", ""}, {"FUTUUSYOUKYAKUHI", "0"}},
          {{"SISANMEI", TestInstallation::kMonthsZeroAsset},
           {"SYOUKYAKUKIKAN", ""},
           {"FUTUUSYOUKYAKUHI", "0"},
           {"HITUYOUKEIHISANNYUUGAKU", "100000"}}}},
        {"months past a disposal",
         TestInstallation::kMonthsPastDisposal,
         "次の資産は、除却または売却した月より後の月まで償却期間が登録されています。\n"
         "会計データの償却期間を確かめてください。\n資産名:" +
             std::string(TestInstallation::kMonthsPastDisposalAsset) + "\n",
         {{{"FUTUUSYOUKYAKUHI", "100000"}},
          {{"SISANMEI", TestInstallation::kMonthsPastDisposalAsset},
           {"SYOUKYAKUKIKAN", "12"},
           {"FUTUUSYOUKYAKUHI", "100000"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = m_dir.file("months.xml");
        // Removed first, so the item count below comes from this case's file alone.
        std::filesystem::remove(file);
        const ProgramResult result = exportData(std::to_string(c.dataNo), file);
        EXPECT_EQ(result.exitCode, TCommandLineExport::kCreated);
        EXPECT_EQ(result.err, c.warning);
        const std::vector<Item> items = itemsOf(platform::readFileBytes(file).value_or(""));
        // The counts must agree before c.items is indexed by the file's item number.
        ASSERT_EQ(items.size(), c.items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            for (const auto& [name, expected] : c.items[i]) {
                EXPECT_EQ(fieldOf(items[i], name), expected) << "SISAN " << i + 1 << " " << name;
            }
        }
    }
}

// Ctrl+C while the file is being written: the program stops at its next step,
// its temporary file goes, no file appears, and the way out removes the
// logon record. The file is written beside its target under a dot name from
// the start of the export: the test stops the program as soon as that file
// appears, interrupts it and lets it go on. On a machine so slow that the
// export finished before it was stopped, the run is repeated.
TEST_F(CommandLineExport, AnExportInterruptedWhileItWritesLeavesNoFileAndNoLogonRecord) {
    const std::string folder = m_dir.file("interrupted");
    std::filesystem::create_directories(folder);
    const std::string file = joinPath(folder, "general.xml");
    bool interruptedInTime = false;
    // Up to ten attempts, stopping at the first one whose export was caught in the middle of
    // writing.
    for (int attempt = 0; attempt < 10 && !interruptedInTime; ++attempt) {
        // A fresh inotify watch per attempt, with IN_CREATE on the output folder, wakes the
        // callback as soon as the first entry appears there.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
        // Runs in this process while the child runs and receives its pid. Everything it learns is
        // left in interruptedInTime.
        const auto interrupt = [&](pid_t pid) {
            pollfd ready{watch, POLLIN, 0};
            // Waits up to 60 seconds for a creation. On a timeout or an error the run is left
            // alone, and interruptedInTime stays false for this attempt.
            if (::poll(&ready, 1, 60000) <= 0) {
                return;
            }
            ::kill(pid, SIGSTOP);
            // With the child stopped, the folder can be read without racing it. A dot-named entry
            // means writing has begun, and the final file must not be there yet.
            bool writing = false;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                writing = writing || platform::startsWith(entry.path().filename().string(), ".");
            }
            interruptedInTime = writing && !platform::fileExists(file);
            // SIGINT sent to a stopped process stays pending and is delivered when SIGCONT lets it
            // run again.
            if (interruptedInTime) {
                ::kill(pid, SIGINT);
            }
            ::kill(pid, SIGCONT);
        };
        const ProgramResult result = exportData("1", file, kOperator, kOperatorPassword, interrupt);
        ::close(watch);
        // Only a run that was actually interrupted is judged. It must fail, name the interruption
        // and leave the folder empty.
        if (interruptedInTime) {
            EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed) << result.err;
            EXPECT_NE(result.err.find("中断されたため、中間ファイルを作成しませんでした。"),
                      std::string::npos)
                << result.err;
            EXPECT_TRUE(std::filesystem::is_empty(folder))
                << "a file or its temporary file is left";
        } else {
            // The export finished first, so its file is removed and the next attempt starts with
            // an empty folder again.
            std::filesystem::remove(file);
        }
    }
    EXPECT_TRUE(interruptedInTime) << "the export always ended before it could be interrupted";
    // LOGONUSERLIST in the system database holds the logon records. A count of 0 means every run,
    // interrupted or not, logged off.
    EXPECT_EQ(test::querySql(m_installation.systemDatabase, "SELECT COUNT(*) FROM LOGONUSERLIST"),
              "0");
}

TEST_F(CommandLineExport, AStopSignalInTheFirstMomentsEndsTheRunInOrderNeverByTheSignal) {
    // From the start of the program through the engine's start-up and the
    // first attachment, the logon and the opening of the dataset.
    struct Moment {
        // signal is SIGTERM, SIGINT or SIGHUP. afterMicroseconds is the delay after the child is
        // seen holding them, from 0 to 0.3 seconds.
        int signal;
        int afterMicroseconds;
    } const moments[] = {
        {SIGTERM, 0},      {SIGINT, 2000},    {SIGHUP, 5000},   {SIGTERM, 10000},
        {SIGTERM, 20000},  {SIGINT, 40000},   {SIGTERM, 60000}, {SIGHUP, 80000},
        {SIGTERM, 100000}, {SIGTERM, 130000}, {SIGINT, 160000}, {SIGTERM, 200000},
        {SIGTERM, 240000}, {SIGHUP, 300000},
    };
    // A run's temporary files are dot-named entries in the installation's log folder, and none may
    // be left after any run.
    const std::string log = joinPath(m_installation.dataDir, "log");
    auto temporaryFiles = [&] {
        std::vector<std::string> names;
        // Through the error_code, a log folder that does not exist yet gives an empty list instead
        // of an exception.
        std::error_code missing;
        for (const auto& entry : std::filesystem::directory_iterator(log, missing)) {
            if (platform::startsWith(entry.path().filename().string(), ".")) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    };
    const std::string file = m_dir.file("early.xml");
    for (const Moment& moment : moments) {
        SCOPED_TRACE(std::to_string(moment.signal) + " after " +
                     std::to_string(moment.afterMicroseconds) + " µs");
        // Removed before each moment, so the checks on the file see this run only.
        std::filesystem::remove(file);
        const ProgramResult result =
            exportData("1", file, kOperator, kOperatorPassword, [&](pid_t pid) {
                // Counted from the start of main, where the program holds the
                // stop signals back: before it, the system's loader is at
                // work, and a signal ends any program.
                const auto until =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
                // If the blocked mask never shows SIGTERM within 200 ms, the wait ends anyway and
                // the delay and signal still follow.
                while (!stopSignalsHeld(pid) && std::chrono::steady_clock::now() < until) {
                    std::this_thread::yield();
                }
                ::usleep(static_cast<useconds_t>(moment.afterMicroseconds));
                ::kill(pid, moment.signal);
            });
        // Never ended by the signal itself (nor dumped): exit 2 with the
        // interrupt named, or done before the signal came.
        ASSERT_NE(result.exitCode, -1) << "ended by the signal\n" << result.err;
        // Either outcome is allowed, depending on how far the run got. A created file must equal
        // the golden one; otherwise the run fails, names the interruption and leaves no file.
        if (result.exitCode == TCommandLineExport::kCreated) {
            EXPECT_TRUE(platform::readFileBytes(file) == golden("general.xml"));
        } else {
            EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed) << result.err;
            EXPECT_NE(result.err.find("中断"), std::string::npos) << result.err;
            EXPECT_FALSE(platform::fileExists(file));
        }
        // Whatever happened, the log folder holds no dot-named file and no logon record remains.
        EXPECT_EQ(temporaryFiles(), std::vector<std::string>{});
        EXPECT_EQ(
            test::querySql(m_installation.systemDatabase, "SELECT COUNT(*) FROM LOGONUSERLIST"),
            "0")
            << "a logon record stayed";
    }
}

// Zeroes the second half of the first page of `pageType` that belongs to the
// table (a data page: 5, an index root page: 6), as a failing disk loses one
// block of the file: the page header stays, its records or index
// descriptors read as zeros without an error.
void zeroHalfPageOf(const std::string& database, const std::string& table, int pageType) {
    // The table's relation id, read from RDB$RELATIONS, is the owner number each page of the table
    // carries.
    const int relation = std::stoi(test::querySql(
        database,
        "SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='" + table + "'"));
    std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
    // The first 18 bytes of page 0 end with the page size, a 16-bit little-endian value at offset
    // 16. For example, bytes 0x00 and 0x20 give 8192.
    std::string header(18, '\0');
    file.read(header.data(), 18);
    const size_t pageSize =
        static_cast<unsigned char>(header[16]) | (static_cast<unsigned char>(header[17]) << 8);
    // A size under 4096 means the header was not read as this code expects, and the page walk
    // below would be meaningless.
    ASSERT_GE(pageSize, 4096u);
    // Where each kind of page names its table.
    const size_t relationAt = pageType == 5 ? 20 : 16;
    std::string page(pageSize, '\0');
    file.seekg(0);
    // Reads the file page by page from its start. number counts pages, so page n begins at byte n
    // x pageSize, and the first byte of a page is its type.
    for (size_t number = 0; file.read(page.data(), static_cast<std::streamsize>(pageSize));
         ++number) {
        const int owner = static_cast<unsigned char>(page[relationAt]) |
                          (static_cast<unsigned char>(page[relationAt + 1]) << 8);
        // A page matches when its type is the one asked for and the 16-bit owner at relationAt is
        // the table's id. Only the first such page is damaged.
        if (page[0] == pageType && owner == relation) {
            // clear() drops any state flag left by the reads before the seek and write.
            file.clear();
            // Example: page 7 with 8192-byte pages gets zeros from byte 61,440 through 65,535,
            // while its first half, including the header, stays.
            file.seekp(static_cast<std::streamoff>(number * pageSize + pageSize / 2));
            const std::string zeros(pageSize / 2, '\0');
            file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
            return;
        }
    }
    ADD_FAILURE() << "no page of type " << pageType << " for " << table;
}

TEST_F(CommandLineExport, ADamagedPageIsNeverAnEmptyLedgerOrARefusal) {
    const std::string original = joinPath(m_installation.dataDir, "data/0001");
    struct Case {
        const char* what;
        const char* table;
        int pageType;
        int exitCode;
        std::string message;  // in standard error; empty: the whole file is made
    } const cases[] = {
        {"the ledger's records", "KS_SISAN", 5, TCommandLineExport::kFailed,
         "会計データの減価償却資産を最後まで読み取れませんでした（読み取れた資産 0 件、"
         "登録されている資産 27 件）。会計データが破損している可能性があります。"},
        {"the index of the operators' facilities", "OPDEFSISETU", 6, TCommandLineExport::kCreated,
         ""},
        {"the operators' licences", "OPLICENSE", 5, TCommandLineExport::kFailed,
         "オペレータの権限のレコードを読み取れません。"},
        {"the data version", "ACCVERSION", 5, TCommandLineExport::kFailed,
         "データバージョンのレコードを読み取れません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy of dataset 1's folder, so the shared installation stays
        // intact for the other tests.
        const TempDir copy;
        const std::string folder = copy.file("0001");
        std::filesystem::copy(original, folder);
        const std::string database = joinPath(folder, "hmacc.fdb");
        zeroHalfPageOf(database, c.table, c.pageType);
        const std::string file = m_dir.file("damaged.xml");
        std::filesystem::remove(file);
        const ProgramResult result =
            m_run({"--export", "--operator", kOperator, "--data-dir", folder, "--output", file},
                  kOperatorPassword);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        // Whatever the outcome, damage must never show up as a missing permission or as an old
        // data version.
        EXPECT_EQ(result.err.find("このデータを扱う権限がありません。"), std::string::npos);
        EXPECT_EQ(result.err.find("データバージョンに達していません"), std::string::npos);
        if (c.message.empty()) {
            // With only the index of OPDEFSISETU damaged, the whole export still succeeds and
            // matches the golden file.
            EXPECT_TRUE(platform::readFileBytes(file) == golden("general.xml"));
        } else {
            EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
            EXPECT_FALSE(platform::fileExists(file));
        }
        // Only the ledger's damage must name the damaged database file in the message.
        if (std::string(c.table) == "KS_SISAN") {
            EXPECT_NE(result.err.find(database), std::string::npos) << "the dataset is named";
        }
    }
}

TEST_F(CommandLineExport, AFifoOrADeviceInPlaceOfASettingsFileEndsTheRunNamingIt) {
    const TempDir copy;
    const std::string dataset = copy.file("0001");
    std::filesystem::copy(joinPath(m_installation.dataDir, "data/0001"), dataset);
    struct Case {
        const char* what;
        std::string file;
        bool shared;  // a file of the shared installation, put back afterwards
    } const cases[] = {
        {"the registry file", m_dir.file("hklm.ini"), false},
        {"the environment file", joinPath(m_installation.dataDir, "hmzaimu.ini"), true},
        {"the linkage settings", joinPath(m_installation.dataDir, "ini/Soranis.ini"), true},
        {"the dataset's information file", joinPath(dataset, "hmacc.ini"), false},
    };
    // A registry file of the test's own, found through RENDO_REGISTRY, so that case can replace it
    // without touching the shared one.
    m_run.setEnvironment("RENDO_REGISTRY", cases[0].file);
    std::filesystem::copy_file(m_installation.registryFile, cases[0].file);
    for (const Case& c : cases) {
        // The real file is moved aside while both kinds are tried and is renamed back afterwards,
        // which restores the shared installation's files for later tests.
        const std::string aside = c.file + ".aside";
        std::filesystem::rename(c.file, aside);
        // Each settings file is tried first as a FIFO, then as a symbolic link to /dev/zero.
        for (const char* kind : {"FIFO", "/dev/zero"}) {
            SCOPED_TRACE(std::string(c.what) + " as " + kind);
            if (std::string(kind) == "FIFO") {
                ASSERT_EQ(::mkfifo(c.file.c_str(), 0600), 0);
            } else {
                std::filesystem::create_symlink("/dev/zero", c.file);
            }
            const std::string file = m_dir.file("x.xml");
            std::filesystem::remove(file);
            const ProgramResult result = m_run(
                {"--export", "--operator", kOperator, "--data-dir", dataset, "--output", file},
                kOperatorPassword, [](pid_t pid) { test::endAfter(pid, 30); });
            EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed) << result.err;
            // The message must name the settings file that stood in the way.
            EXPECT_NE(result.err.find(c.file), std::string::npos) << result.err;
            EXPECT_FALSE(platform::fileExists(file));
            // std::filesystem::remove deletes the FIFO or the link itself, never the /dev/zero it
            // points to.
            std::filesystem::remove(c.file);
        }
        std::filesystem::rename(aside, c.file);
    }
    EXPECT_EQ(test::querySql(m_installation.systemDatabase, "SELECT COUNT(*) FROM LOGONUSERLIST"),
              "0");
}

TEST_F(CommandLineExport, ADatabaseThatIsALinkOrALoopIsRefusedBeforeItIsOpened) {
    const TempDir folders;
    const std::string original = joinPath(m_installation.dataDir, "data/0001");
    struct Case {
        const char* what;
        std::function<std::string()> make;  // the dataset folder
    } const cases[] = {
        {"a link to itself",
         [&] {
             // A folder holding everything from dataset 1 except its database, whose name is then
             // taken by a link to itself.
             const std::string folder = folders.file("itself");
             std::filesystem::create_directories(folder);
             // All but the database: the settings file is there only once an
             // earlier test has opened the dataset.
             for (const auto& entry : std::filesystem::directory_iterator(original)) {
                 if (entry.path().filename() != "hmacc.fdb") {
                     std::filesystem::copy(entry.path(),
                                           joinPath(folder, entry.path().filename().string()));
                 }
             }
             // A relative link named hmacc.fdb that points at hmacc.fdb, so resolving it never
             // reaches a file.
             std::filesystem::create_symlink("hmacc.fdb", joinPath(folder, "hmacc.fdb"));
             return folder;
         }},
        {"two links leading to each other",
         [&] {
             const std::string folder = folders.file("pair");
             std::filesystem::create_directories(folder);
             // Each of the two links points at the other, so following either one loops.
             std::filesystem::create_symlink("other.fdb", joinPath(folder, "hmacc.fdb"));
             std::filesystem::create_symlink("hmacc.fdb", joinPath(folder, "other.fdb"));
             return folder;
         }},
        {"a link to a copy of the database",
         [&] {
             const std::string folder = folders.file("linked");
             std::filesystem::copy(original, folder);
             // The database moves out of the folder and a link takes its place, so the folder's
             // database is a link to a working copy.
             std::filesystem::rename(joinPath(folder, "hmacc.fdb"), folders.file("copy.fdb"));
             std::filesystem::create_symlink(folders.file("copy.fdb"),
                                             joinPath(folder, "hmacc.fdb"));
             return folder;
         }},
        {"a folder that leads to itself",
         [&] {
             // The folder itself is a link named loop that points at loop, so it never resolves to
             // a folder.
             std::filesystem::create_directory_symlink("loop", folders.file("loop"));
             return folders.file("loop");
         }},
    };
    for (const Case& c : cases) {
        const std::string folder = c.make();
        // Both the export and the preview must refuse each case. Only the export takes --output.
        for (const char* mode : {"--export", "--preview"}) {
            SCOPED_TRACE(std::string(c.what) + " " + mode);
            const std::string file = m_dir.file("linked.xml");
            std::vector<std::string> arguments{mode, "--operator", kOperator, "--data-dir", folder};
            if (std::string(mode) == "--export") {
                arguments.insert(arguments.end(), {"--output", file});
            }
            const ProgramResult result =
                m_run(arguments, kOperatorPassword, [](pid_t pid) { test::endAfter(pid, 30); });
            EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed) << result.err;
            EXPECT_NE(result.err.find(folder), std::string::npos) << result.err;
            // The address comparison picks the fourth case, where the folder cannot be found at
            // all, so no message about a link is expected.
            if (&c != &cases[3]) {  // the folder itself is not found
                EXPECT_NE(result.err.find("シンボリックリンク"), std::string::npos) << result.err;
            }
            EXPECT_FALSE(platform::fileExists(file));
        }
    }
    EXPECT_EQ(test::querySql(m_installation.systemDatabase, "SELECT COUNT(*) FROM LOGONUSERLIST"),
              "0");
}

TEST_F(CommandLineExport, ThePathOfTheFileIsStoredOnlyWhenTheSettingsCanHoldItAsItIs) {
    const std::string settings = joinPath(m_installation.dataDir, "ini/Soranis.ini");
    const auto bytesBefore = platform::readFileBytes(settings);
    const std::string lastBefore =
        platform::IniFile(settings).readString("SYOTOKUZEI_G", "EXPORTFILE");
    // A line break: refused before anything is done, for each path option.
    for (const std::string& path :
         {m_dir.file("a\nb.xml"), m_dir.file("x.xml\n[SYOTOKUZEI_G]\nEXPORTFILE=/etc/passwd"),
          m_dir.file("tab\there.xml")}) {
        // The three paths hold a line feed, a line feed that would add lines to the settings file
        // if stored, and a tab.
        SCOPED_TRACE(path);
        const ProgramResult result = exportData("1", path);
        EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed);
        EXPECT_TRUE(
            platform::startsWith(result.err, "--output の値に改行などの制御文字は使えません。"))
            << result.err;
        EXPECT_FALSE(std::filesystem::exists(path));
        // The settings file must be byte for byte unchanged, not just its EXPORTFILE value.
        EXPECT_TRUE(platform::readFileBytes(settings) == bytesBefore);
    }
    // --all with an --output-dir that holds a line feed is refused in the same way, and no folder
    // is made.
    const ProgramResult all = m_run(
        {"--export", "--all", "--operator", kOperator, "--output-dir", m_dir.file("out\nput")},
        kOperatorPassword);
    EXPECT_EQ(all.exitCode, TCommandLineExport::kFailed);
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("out\nput")));

    // Characters outside code page 932: the file is made, its path is not
    // stored (it would read back as another), and the user is told.
    const std::string accented = m_dir.file("café.xml");
    // é has no form in code page 932, so the file is created but EXPORTFILE keeps the value it had
    // before this test.
    const ProgramResult result = exportData("1", accented);
    EXPECT_EQ(result.exitCode, TCommandLineExport::kCreated) << result.err;
    EXPECT_TRUE(platform::readFileBytes(accented) == golden("general.xml"));
    EXPECT_NE(result.err.find("記録しませんでした: EXPORTFILE"), std::string::npos) << result.err;
    EXPECT_EQ(platform::IniFile(settings).readString("SYOTOKUZEI_G", "EXPORTFILE"), lastBefore);
}

// Costs at the edge of what the ledger's columns hold (NUMERIC(18,4),
// 922,337,203,685,477 yen): two small-amount assets of the year cannot be
// added up. The export says so in Japanese, naming the asset whose cost
// would not fit, and writes nothing, instead of an English word of the
// arithmetic (or a sum wrapped round into a negative figure).
TEST_F(CommandLineExport, SmallAssetsBeyondWhatTheSumCanHoldNameTheAsset) {
    // Changes dataset 1's database in place. Restore copies the kept copy back in its destructor,
    // so the database is restored even when an assertion returns early.
    const std::string database = m_installation.DatasetDatabase(1);
    const std::string kept = m_dir.file("kept.fdb");
    std::filesystem::copy_file(database, kept);
    struct Restore {
        const std::string& from;
        const std::string& to;
        ~Restore() {
            std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        }
    } restore{kept, database};
    // The first two records of KS_SISAN by REC, used in the update and again to find the second
    // record's name.
    const std::string two = "(SELECT FIRST 2 REC FROM KS_SISAN ORDER BY REC)";
    // Both records get GSHOUHOU 5, an acquisition date in the sample year, and the largest cost
    // that the header comment gives for the column.
    test::runSql(database,
                 "UPDATE KS_SISAN SET GSHOUHOU=5, SYUTOKIN=922337203685477, "
                 "SYUTODATE='2024-06-01' WHERE REC IN " +
                     two);
    // The names of both changed assets. The message may name either one, depending on which cost
    // is found not to fit.
    const std::string first = test::querySql(
        database, "SELECT MEISYOU FROM KS_SISAN WHERE REC=(SELECT MIN(REC) FROM KS_SISAN)");
    const std::string second = test::querySql(
        database, "SELECT MEISYOU FROM KS_SISAN WHERE REC=(SELECT MAX(REC) FROM " + two + " T)");
    const std::string file = m_dir.file("huge.xml");
    const ProgramResult result = exportData("1", file);
    EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed);
    const std::string said =
        "少額減価償却資産の合計が大きすぎるため、減価償却費を計算できません。\n資産名:";
    // rfind(said, 0) == 0 checks that standard error begins with the message.
    EXPECT_EQ(result.err.rfind(said, 0), 0u) << result.err;
    EXPECT_TRUE(result.err == said + first + "\n\n中間ファイルの作成に失敗しました。\n" ||
                result.err == said + second + "\n\n中間ファイルの作成に失敗しました。\n")
        << result.err;
    EXPECT_FALSE(platform::fileExists(file));
}

TEST_F(CommandLineExport, ARefusedPathSaysWhyAndARefusedFolderIsNotMade) {
    const std::string tooLong =
        "指定された中間ファイルのパスまたはファイル名が長すぎるため、作成できません。\n";
    std::string deep = m_dir.path();
    // Adds 200-character folders until the path passes 4200 bytes, beyond Linux's PATH_MAX of
    // 4096. The 300-character name is beyond the usual 255-byte file name limit.
    while (deep.size() < 4200) {
        deep += "/" + std::string(200, 'd');
    }
    for (const std::string& path : {m_dir.file(std::string(300, 'n') + ".xml"), deep + "/x.xml"}) {
        // The trace shows the path's length, since the path itself is too long to read.
        SCOPED_TRACE(path.size());
        const ProgramResult result = exportData("1", path);
        EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed);
        EXPECT_EQ(result.err, tooLong + path + "\n");
    }
    // A folder inside the data folder: refused before it exists.
    const std::string inside = joinPath(m_installation.dataDir, "data/0001/returns");
    const ProgramResult all = m_run(
        {"--export", "--all", "--operator", kOperator, "--output-dir", inside}, kOperatorPassword);
    EXPECT_EQ(all.exitCode, TCommandLineExport::kFailed);
    EXPECT_NE(all.err.find("会計データのフォルダの中には中間ファイルを作成できません。"),
              std::string::npos)
        << all.err;
    // The refused folder inside the data folder must not have been created.
    EXPECT_FALSE(std::filesystem::exists(inside));
}

// An empty folder and one whose hmacc.fdb is plain text both fail to connect, ending in kFailed
// rather than as a dataset refusal.
TEST_F(CommandLineExport, ADatasetThatCannotBeOpenedIsAFailureNotARefusal) {
    const TempDir folders;
    std::filesystem::create_directories(folders.file("empty"));
    std::filesystem::create_directories(folders.file("truncated"));
    folders.write("truncated/hmacc.fdb", "not a database");
    for (const char* folder : {"empty", "truncated"}) {
        SCOPED_TRACE(folder);
        const std::string file = m_dir.file("x.xml");
        const ProgramResult result = m_run({"--export", "--operator", kOperator, "--data-dir",
                                            folders.file(folder), "--output", file},
                                           kOperatorPassword);
        EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed) << result.err;
        EXPECT_TRUE(platform::endsWith(result.err, "データの接続に失敗しました。\n")) << result.err;
        EXPECT_FALSE(platform::fileExists(file));
    }
}

// Code 9 gives the wrong-code message even though no system database exists. Code 10 gives the
// logon failure of a missing database, which shows that 9 was turned away without touching it.
TEST_F(CommandLineExport, OperatorCodesUpToNineAreRefusedBeforeTheDatabase) {
    // An installation whose system database is missing: only a logon that
    // reaches for the database can tell.
    const TempDir empty;
    // An installation built from an empty folder and the shared registry file, with its last four
    // fields empty.
    ExportRun run(m_dir,
                  TestInstallation{empty.path(), m_installation.registryFile, "", "", "", ""});
    struct Case {
        const char* what;
        std::string operatorCode;
        std::string message;
    } const cases[] = {
        {"code 9", "9",
         "コードまたはパスワードが違います。\n正しいコードまたはパスワードを入力して下さい。\n"},
        {"code 10 reaches for the system database", "10",
         "ログイン処理に失敗しました。以下の理由が考えられます。\n"
         "１）データファイルが見つからない。\n２）別のプロセスがデータファイルを使用中。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramResult result = run({"--export", "--operator", c.operatorCode, "--data-no",
                                          "1", "--output", m_dir.file("x")},
                                         kOperatorPassword);
        EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed);
        EXPECT_EQ(result.err, c.message);
    }
}

// Every case is decided from the arguments alone, so an installation that does not exist is
// enough.
TEST(CommandLineOptions, BadOrMissingOptionsAreRefusedWithTheUsage) {
    const TempDir dir;
    ExportRun run(dir, TestInstallation{dir.file("none"), dir.file("none.ini"), "", "", "", ""});
    // A refusal prints its message, a blank line, and then the whole help text.
    auto refusal = [](const std::string& message) {
        return message + "\n\n" + TCommandLineExport::HelpText();
    };
    const std::string passwordRefused = refusal(
        "パスワードはコマンドラインでは指定できません。環境変数 RENDO_PASSWORD "
        "または標準入力で渡してください。");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
        std::string out;
        std::string err;
    } const cases[] = {
        {"--password with a value",
         {"--export", "--operator", "12", "--data-no", "1", "--password", "tanto"},
         TCommandLineExport::kFailed,
         "",
         passwordRefused},
        {"--password=",
         {"--export", "--password=tanto", "--data-no", "1"},
         TCommandLineExport::kFailed,
         "",
         passwordRefused},
        {"no operator at all",
         {"--export", "--data-no", "1", "--output", "x.xml"},
         TCommandLineExport::kFailed,
         "",
         refusal("オペレータコードが指定されていません。--operator (または環境変数 RENDO_OPERATOR) "
                 "で指定してください。")},
        {"an option given twice",
         {"--export", "--operator", "12", "--data-no", "1", "--output", "a.xml", "--output",
          "b.xml"},
         TCommandLineExport::kFailed,
         "",
         refusal("オプションが二度指定されています: --output")},
        {"--format given twice in its two spellings",
         {"--list", "--operator", "12", "--format=tsv", "--format", "text"},
         TCommandLineExport::kFailed,
         "",
         refusal("オプションが二度指定されています: --format")},
        {"an operator code that is not a number",
         {"--export", "--operator", "abc", "--data-no", "1", "--output", "x.xml"},
         TCommandLineExport::kFailed,
         "",
         refusal("オペレータコードは数字で指定してください: abc")},
        {"no --output: the file of the last run may be another client's",
         {"--export", "--operator", "12", "--data-no", "1"},
         TCommandLineExport::kFailed,
         "",
         refusal("作成する中間ファイルを --output で指定してください。")},
        {"--help", {"--help"}, TCommandLineExport::kCreated, TCommandLineExport::HelpText(), ""},
        {"-h", {"-h"}, TCommandLineExport::kCreated, TCommandLineExport::HelpText(), ""},
        {"--version", {"--version"}, TCommandLineExport::kCreated, "soranis-rendo 1.0.0\n", ""},
        {"an option where the file name belongs",
         {"--export", "--operator", "12", "--data-no", "1", "--output", "--summary"},
         TCommandLineExport::kFailed,
         "",
         refusal("--output には値が必要です。")},
        {"\"-\" as the file name",
         {"--export", "--operator", "12", "--data-no", "1", "--output", "-"},
         TCommandLineExport::kFailed,
         "",
         refusal("--output には値が必要です。")},
        {"an option where the dataset folder belongs",
         {"--export", "--operator", "12", "--data-dir", "--client", "--output", "x.xml"},
         TCommandLineExport::kFailed,
         "",
         refusal("--data-dir には値が必要です。")},
    };
    // Each case runs with an empty password.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramResult result = run(c.arguments, "");
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// What a preview shows comes from the file the same computation writes: the
// table a script reads equals the schedule read back from the golden file,
// and nothing is left behind, not even the last file of the linkage settings.
TEST_F(CommandLineExport, ThePreviewShowsWhatTheFileHoldsAndWritesNothing) {
    const std::string settings = joinPath(m_installation.dataDir, "ini/Soranis.ini");
    const std::optional<std::string> settingsBefore = platform::readFileBytes(settings);
    // The eras are also needed in this process, where the golden file is read and formatted.
    InstallBuiltInEras();  // the program reads them from the system database
    const TIntermediateFileSummary golden =
        TIntermediateFileSummary::Read(joinPath(RENDO_GOLDEN_DIR, "general.xml"));
    const std::vector<std::string> preview{"--preview", "--operator", kOperator, "--data-no", "1"};

    std::vector<std::string> tsv = preview;
    tsv.push_back("--format=tsv");
    const ProgramResult forScripts = m_run(tsv, kOperatorPassword);
    EXPECT_EQ(forScripts.exitCode, TCommandLineExport::kCreated) << forScripts.err;
    EXPECT_EQ(forScripts.out, golden.ScheduleTsv());
    // One line per row of the schedule plus the header line.
    EXPECT_EQ(std::count(forScripts.out.begin(), forScripts.out.end(), '\n'),
              static_cast<long>(golden.Rows.size()) + 1);

    const ProgramResult forPeople = m_run(preview, kOperatorPassword);
    EXPECT_EQ(forPeople.exitCode, TCommandLineExport::kCreated) << forPeople.err;
    // The human-readable form is the summary text, a blank line, and then the schedule.
    EXPECT_EQ(forPeople.out, golden.Text() + "\n" + golden.ScheduleText());
    EXPECT_NE(forPeople.out.find("事務所用パソコン         令和6年4月      1,000,000 定額法"),
              std::string::npos)
        << forPeople.out;

    // The tmp folder under the test folder must be empty after the preview.
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.file("tmp"))) << "the preview's file is gone";
    EXPECT_EQ(platform::readFileBytes(settings), settingsBefore) << "EXPORTFILE stays as it was";

    std::vector<std::string> withOutput = preview;
    withOutput.insert(withOutput.end(), {"--output", m_dir.file("x.xml")});
    // A preview given --output is refused and writes no file.
    const ProgramResult refused = m_run(withOutput, kOperatorPassword);
    EXPECT_EQ(refused.exitCode, TCommandLineExport::kFailed);
    EXPECT_FALSE(platform::fileExists(m_dir.file("x.xml")));
}

// The list shows every dataset of the data list with the verdict of the
// export's own checks, for this operator: the clinic is the administrator's.
TEST_F(CommandLineExport, TheListShowsEveryDatasetAndWhetherItQualifies) {
    struct Row {
        const char* number;
        const char* kind;
        const char* verdict;  // the last column
    };
    // For operator 12, the expected kind column and verdict of each sample dataset, ○ for one it
    // may export.
    const std::vector<Row> forOperator12{
        {"1", "個人", "○"},
        {"2", "個人", "○"},
        {"3", "個人", "このデータを扱う権限がありません。"},
        {"4", "個人", "○"},
        {"5", "法人", "指定された会計データは個人データではありません。"},
        {"6", "個人", "このプログラムで処理できるデータバージョンに達していません。"},
        {"7", "個人", "○"},
    };
    const ProgramResult result =
        m_run({"--list", "--operator", kOperator, "--format=tsv"}, kOperatorPassword);
    EXPECT_EQ(result.exitCode, TCommandLineExport::kCreated) << result.err;
    const std::vector<std::string> lines = platform::splitLines(result.out);
    ASSERT_GE(lines.size(), forOperator12.size() + 1) << result.out;
    EXPECT_EQ(lines[0], "番号\tデータ名\t区分\t年度\t会計期間\tデータバージョン\tこの連動の対象");
    for (const Row& row : forOperator12) {
        SCOPED_TRACE(row.number);
        // Rows are found by their number followed by a tab, so "1" never matches a row numbered
        // 10.
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return platform::startsWith(l, std::string(row.number) + "\t");
        });
        ASSERT_NE(line, lines.end()) << result.out;
        const std::vector<std::string> cells = platform::split(*line, '\t');
        // Each row has the seven columns of the header line.
        ASSERT_EQ(cells.size(), 7u) << *line;
        EXPECT_EQ(cells[2], row.kind);
        EXPECT_EQ(cells[6], row.verdict);
    }
    const std::string general = joinPath(m_installation.dataDir, "data/0001/hmacc.ini");
    EXPECT_EQ(platform::IniFile(general).readString("DATASTS", "STATUS"), "1")
        << "listing opens and closes a dataset without marking it in use";

    const ProgramResult forPeople = m_run({"--list", "--operator", kAdmin}, kAdminPassword);
    EXPECT_EQ(forPeople.exitCode, TCommandLineExport::kCreated) << forPeople.err;
    // Without --format=tsv the list is text, and the administrator also sees dataset 3, its number
    // right-aligned before the name.
    EXPECT_NE(forPeople.out.find("     3 鈴木医院"), std::string::npos) << forPeople.out;
}

// A dataset whose information file is damaged (bytes that are no text, as a
// torn write leaves them) is the file's fault, not the database's: the list
// says the dataset cannot be used and why, the export refuses it naming the
// file, and the file is left as it was for whoever repairs it.
TEST_F(CommandLineExport, ADamagedInformationFileIsNamedByTheListAndTheExport) {
    const int rec = TestInstallation::kClosingOnThe20th;
    const std::string info =
        joinPath(platform::extractFileDir(m_installation.DatasetDatabase(rec)), "hmacc.ini");
    // A dataset never opened in this installation has no file yet: then
    // none is left behind.
    const std::optional<std::string> kept = platform::readFileBytes(info);
    // SHOUGOU ends in a lone byte 0x82 before CRLF, which the export's reason calls unreadable as
    // Shift_JIS.
    const std::string damaged = "[DATASTS]\r\nSTATUS=1\r\n[DATAINFO]\r\nSHOUGOU=\x82\r\n";
    // Written atomically so the file is complete before the runs. Restore later writes the kept
    // bytes back, or removes the file when there were none.
    platform::writeFileAtomically(info, damaged);
    struct Restore {
        const std::string& path;
        const std::optional<std::string>& bytes;
        ~Restore() {
            if (bytes) {
                platform::writeFileAtomically(path, *bytes);
            } else {
                std::error_code ignored;
                std::filesystem::remove(path, ignored);
            }
        }
    } restore{info, kept};
    const std::string refusal = "会計データの情報ファイルを読み取れないため、処理できません。";

    const ProgramResult list =
        m_run({"--list", "--operator", kOperator, "--format=tsv"}, kOperatorPassword);
    EXPECT_EQ(list.exitCode, TCommandLineExport::kCreated) << list.err;
    const std::vector<std::string> lines = platform::splitLines(list.out);
    const auto row = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return platform::startsWith(l, std::to_string(rec) + "\t");
    });
    ASSERT_NE(row, lines.end()) << list.out;
    // The verdict is the row's last cell.
    EXPECT_EQ(platform::split(*row, '\t').back(), refusal) << *row;

    const std::string file = m_dir.file("x.xml");
    const ProgramResult result = exportData(std::to_string(rec), file);
    EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed);
    EXPECT_EQ(result.err, refusal + "\nファイル: " + info +
                              "\n理由: Shift_JIS のテキストとして読めない内容があります "
                              "(ファイルが壊れています)\n");
    EXPECT_FALSE(platform::fileExists(file));
    // The damaged bytes must still be there after both runs.
    EXPECT_EQ(platform::readFileBytes(info), damaged) << "the damaged file is left as it was";
}

TEST_F(CommandLineExport, WhatIsMissingIsNamed) {
    const std::string file = m_dir.file("missing.xml");
    const std::vector<std::string> arguments{"--export", "--operator", kOperator, "--data-no",
                                             "1",        "--output",   file};
    {
        SCOPED_TRACE("no password in the environment and nothing on standard input");
        const ProgramResult result = m_run.withoutPassword(arguments);
        EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed);
        EXPECT_EQ(result.err,
                  "パスワードが渡されていません。環境変数 RENDO_PASSWORD か標準入力の1行目で"
                  "渡してください。\n");
    }
    {
        SCOPED_TRACE("a registry file that is not there is named, not taken for an old version");
        const std::string registry = m_dir.file("no-such-hklm.ini");
        // A separate ExportRun, so the changed RENDO_REGISTRY does not carry over to m_run.
        ExportRun run(m_dir, m_installation);
        run.setEnvironment("RENDO_REGISTRY", registry);
        const ProgramResult result = run(arguments, kOperatorPassword);
        EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed);
        EXPECT_EQ(result.err,
                  TVersionCheck::RegistryMissingMessage("Corvale財務", registry) + "\n");
        EXPECT_NE(result.err.find(registry), std::string::npos);
    }
    // Neither failure may have created the file.
    EXPECT_FALSE(platform::fileExists(file));
}

// A registry file that is there but cannot be read is one Japanese message
// naming the file and why, never the advice to install a newer product.
TEST_F(CommandLineExport, AnUnreadableRegistryFileIsNamedWithItsReason) {
    // A folder in the place of the registry file.
    std::filesystem::create_directories(m_dir.file("folder-hklm.ini"));
    // A section line and a Product value ending in the lone byte 0x82.
    m_dir.write("damaged-hklm.ini", "[SOFTWARE\\Soranis\\Corvale10]\r\nProduct=\x82\r\n");
    struct Case {
        const char* what;
        std::string registry;
        const char* reason;
    } const cases[] = {
        {"a folder in its place", m_dir.file("folder-hklm.ini"), "通常のファイルではありません"},
        {"bytes that are no Shift_JIS text", m_dir.file("damaged-hklm.ini"),
         "Shift_JIS のテキストとして読めない内容があります (ファイルが壊れています)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportRun run(m_dir, m_installation);
        run.setEnvironment("RENDO_REGISTRY", c.registry);
        const std::string file = m_dir.file("x.xml");
        const ProgramResult result =
            run({"--export", "--operator", kOperator, "--data-no", "1", "--output", file},
                kOperatorPassword);
        EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed);
        EXPECT_EQ(
            result.err,
            TVersionCheck::RegistryUnreadableMessage("Corvale財務", c.registry, c.reason) + "\n");
        EXPECT_FALSE(platform::fileExists(file));
    }
}

// The fiscal year dates the schedule in era form: both days set, with an
// era year, the first not after the last; the refusal names the days and the
// dataset's folder.
TEST(DatasetAcceptance, TheFiscalYearMustBeSetAndHaveAnEraYear) {
    using namespace std::chrono_literals;
    // The era table is global, and it is cleared at the end so that other tests in this process
    // start without it.
    InstallBuiltInEras();
    struct Row {
        const char* what;
        Date first, last;
        std::string days;  // empty: accepted
    } const rows[] = {
        {"令和6年", 2024y / 1 / 1, 2024y / 12 / 31, ""},
        {"a short year of one day", 2024y / 7 / 1, 2024y / 7 / 1, ""},
        {"the first year of 明治", 1868y / 9 / 8, 1868y / 12 / 31, ""},
        {"not set", kNoDate, kNoDate, "期首 未設定 期末 未設定"},
        {"no end", 2024y / 1 / 1, kNoDate, "期首 2024-01-01 期末 未設定"},
        {"year 1", 1y / 1 / 1, 1y / 12 / 31, "期首 0001-01-01 期末 0001-12-31"},
        {"明治0年", 1867y / 1 / 1, 1867y / 12 / 31, "期首 1867-01-01 期末 1867-12-31"},
        {"the end before the start", 2024y / 12 / 31, 2024y / 1 / 1,
         "期首 2024-12-31 期末 2024-01-01"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // /data/0024 is only text carried into the message, and the check accepts or refuses from
        // the two dates.
        const TDatasetCheck check =
            TDatasetAcceptance::CheckFiscalYear(row.first, row.last, "/data/0024");
        if (row.days.empty()) {
            EXPECT_TRUE(check.Accepted()) << check.Message;
            continue;
        }
        EXPECT_EQ(check.Verdict, TDatasetVerdict::NoFiscalYear);
        EXPECT_EQ(check.Message, "会計データの会計期間が正しくないため、処理できません。\n" +
                                     row.days + "\n会計データ:/data/0024");
        EXPECT_EQ(TCommandLineExport::ExitCodeOf(check.Verdict), TCommandLineExport::kFailed);
        // The question is the message followed by the offer to open the data selection window.
        EXPECT_EQ(check.Question(),
                  check.Message + "\nデータ選択画面を開き、別のデータを選択しますか？\n");
    }
    // Removes the eras installed at the start.
    GengoTable().clear();
}

TEST(CommandLineAdvice, WindowOnlyAdviceIsGivenInItsCommandLineForm) {
    const std::string file = "/home/a/.local/share/holmenzaimu/hmzaimu.ini";
    const std::string settings =
        "環境設定ファイル " + file +
        " の [SERVER] セクション (HOSTNAME にデータサーバーのコンピュータ名、"
        "ポートを付けるときは「名前/ポート」、SYSDIR にサーバー上のデータフォルダ)";
    struct Case {
        const char* what;
        std::string window;
        std::string commandLine;
    } const cases[] = {
        {"no server name",
         "データサーバーのコンピュータ名が設定されていません。\n"
         "[サーバー設定]ボタンを押して正しい情報を入力して下さい。",
         "データサーバーのコンピュータ名が設定されていません。\n" + settings +
             "を正しく設定して下さい。"},
        {"the reasons of a failed client logon, numbering kept",
         "ログイン処理に失敗しました。以下の理由が考えられます。\n"
         "１）サーバー上でFireBirdサービスが起動しているか確認して下さい。\n"
         "２）ログイン画面の[サーバー設定]"
         "ボタンを押して正しい情報が設定されているか確認して下さい。\n"
         "３）Windowsファイヤーウォール(市販のセキュリティソフト含む)が有効の場合は、"
         "このアプリケーションがサーバーと通信できる状態か確認して下さい。\n",
         "ログイン処理に失敗しました。以下の理由が考えられます。\n"
         "１）データサーバー (dbsrv) が起動しているか確認して下さい (サーバーのコンピュータで "
         "rendo-server status)。\n"
         "２）" +
             settings +
             "が正しいか確認して下さい。\n"
             "３）ファイアウォールが有効の場合は、このコンピュータからデータサーバー (dbsrv) の"
             "ポート 3061 へ接続できるか確認して下さい。\n"},
        {"the end after a lost data server",
         "データサーバー (dataserver/3059) との接続が切断されました。\n"
         "何らかの原因でネットワークが物理的に切断されている か "
         "Firebirdサービス(RDBMS)との通信が切断されました。\n\n"
         "[OK]ボタンを押すとアプリケーションの終了処理に入ります。"
         "（[OK]後、何回かメッセージが表示される場合があります）\n"
         "アプリケーションが終了しましたら再起動して下さい。\n",
         "データサーバー (dataserver/3059) との接続が切断されました。\n"
         "何らかの原因でネットワークが物理的に切断されている か "
         "Firebirdサービス(RDBMS)との通信が切断されました。\n\n"
         "処理を中止します。\n"
         "原因を取り除いてから、もう一度実行して下さい。\n"},
        {"a message with no window advice stays as it is",
         "コードまたはパスワードが違います。\n正しいコードまたはパスワードを入力して下さい。",
         "コードまたはパスワードが違います。\n正しいコードまたはパスワードを入力して下さい。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings file path and "dbsrv/3061" are what the command-line forms name, as the
        // server dbsrv and port 3061 in the firewall advice.
        EXPECT_EQ(TCommandLineAdvice::ForCommandLine(c.window, file, "dbsrv/3061"), c.commandLine);
    }
}

// The same installation on the project's own database server (ctest fixture
// "firebird_server"), its databases in the server's data folder, and the
// export logged on to the server: the same files as stand-alone.
TEST(CommandLineExportServer, TheClientExportWritesTheSameFileAsStandAlone) {
    // testServer reads RENDO_TEST_SERVER_STATE and gives the server's address and data folder.
    const auto server = test::testServer();
    // Runs in CI: a missing server is a failure, never a skip.
    ASSERT_TRUE(server) << "RENDO_TEST_SERVER_STATE is not set: run through ctest";
    // A folder named after this process under the server's data folder, so concurrent test
    // processes do not share databases. It is removed at the end.
    const std::string serverRoot =
        joinPath(server->dataFolder, "app-" + std::to_string(::getpid()));
    const TempDir local;
    // The installation's databases go into the server's data folder, and the export reaches them
    // through the server's address.
    const TestInstallation installation =
        TestInstallation::Build(local.path(), server->address, joinPath(serverRoot, "data"));
    ExportRun run(local, installation);
    struct Case {
        const char* what;
        int dataNo;
        const char* golden;
    } const cases[] = {
        {"general business", TSampleCatalogue::kGeneral, "general.xml"},
        {"agriculture, 髙 through the network", TSampleCatalogue::kAgriculture, "agriculture.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = local.file(c.golden);
        // --client makes the export log on to the server instead of opening the databases itself.
        const ProgramResult result = run({"--export", "--client", "--operator", kOperator,
                                          "--data-no", std::to_string(c.dataNo), "--output", file},
                                         kOperatorPassword);
        EXPECT_EQ(result.exitCode, TCommandLineExport::kCreated) << result.err;
        EXPECT_TRUE(platform::readFileBytes(file) == golden(c.golden))
            << "compare " << file << " with tests/app/golden/" << c.golden;
    }
    std::error_code ignored;
    std::filesystem::remove_all(serverRoot, ignored);
}

TEST(CommandLineExportServer, EightExportsOfOneOperatorAtOnceAllLogOnAndWriteTheirFile) {
    const auto server = test::testServer();
    ASSERT_TRUE(server) << "RENDO_TEST_SERVER_STATE is not set: run through ctest";
    const std::string serverRoot =
        joinPath(server->dataFolder, "eight-" + std::to_string(::getpid()));
    const TempDir local;
    const TestInstallation installation =
        TestInstallation::Build(local.path(), server->address, joinPath(serverRoot, "data"));
    constexpr int kClients = 8;
    constexpr int kRounds = 3;
    // ExportRun keeps a reference to its TempDir, and unique_ptr keeps each TempDir at one address
    // while the vectors grow.
    std::vector<std::unique_ptr<TempDir>> homes;
    std::vector<std::unique_ptr<ExportRun>> runs;
    for (int c = 0; c < kClients; ++c) {
        homes.push_back(std::make_unique<TempDir>());
        runs.push_back(std::make_unique<ExportRun>(*homes.back(), installation));
    }
    const std::string expected = golden("general.xml");
    for (int round = 0; round < kRounds; ++round) {
        // Sized before the threads start. Each thread writes only its own slot, and join makes
        // those writes visible before they are read.
        std::vector<ProgramResult> results(kClients);
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            // [&, c] copies the client number into each thread, and everything else is shared by
            // reference.
            clients.emplace_back([&, c] {
                results[c] = (*runs[c])({"--export", "--client", "--operator", kOperator,
                                         "--data-no", std::to_string(TSampleCatalogue::kGeneral),
                                         "--output", homes[c]->file("general.xml")},
                                        kOperatorPassword);
            });
        }
        for (std::thread& client : clients) {
            client.join();
        }
        for (int c = 0; c < kClients; ++c) {
            SCOPED_TRACE("round " + std::to_string(round) + ", client " + std::to_string(c));
            EXPECT_EQ(results[c].exitCode, TCommandLineExport::kCreated) << results[c].err;
            EXPECT_TRUE(platform::readFileBytes(homes[c]->file("general.xml")) == expected);
        }
    }
    // After all 24 runs, no logon record remains on the server.
    EXPECT_EQ(test::querySql(installation.systemDatabase, "SELECT COUNT(*) FROM LOGONUSERLIST"),
              "0");
    std::error_code ignored;
    std::filesystem::remove_all(serverRoot, ignored);
}

// The data server goes away while the command line works through it (its
// program ended, its computer switched off): as the logon starts, in its
// middle, when the dataset is opened, or between two datasets of --all. The
// run ends "not completed", says that the connection to the data server was
// lost and which server, once, in its own words: no advice to press [OK], no
// "(iniファイル)", no database English, no run over every dataset that
// reports each as not qualifying.
TEST(CommandLineExportServer, ALostDataServerIsNamedOnceAndTheRunFails) {
    const auto server = test::testServer();
    ASSERT_TRUE(server) << "RENDO_TEST_SERVER_STATE is not set: run through ctest";
    // The port is the text after the first slash of the address, so host/3050 gives 3050.
    const int serverPort = std::stoi(server->address.substr(server->address.find('/') + 1));
    const std::string serverRoot =
        joinPath(server->dataFolder, "lost-" + std::to_string(::getpid()));
    const TempDir local;
    const TestInstallation installation =
        TestInstallation::Build(local.path(), server->address, joinPath(serverRoot, "data"));
    const std::vector<std::string> one{"--data-no", "1", "--output", local.file("x.xml")};
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int lostAtConnection;  // the logon makes 2, then one for each dataset
        bool named;            // the message names the lost connection
    } const cases[] = {
        {"as the logon starts", one, 1, false},
        {"in the middle of the logon", one, 2, true},
        {"when the dataset is opened", one, 3, true},
        {"between two datasets of --all", {"--all", "--output-dir", local.file("all")}, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A server of its own for each case, reached through a relay that
        // can take it away; the environment file names the relay.
        test::TcpRelay relay(serverPort);
        const std::string address = "127.0.0.1/" + std::to_string(relay.port());
        // The environment file is rewritten for each case to point at that case's relay.
        platform::IniFile(joinPath(installation.dataDir, "hmzaimu.ini"))
            .writeString("SERVER", "HOSTNAME", address);
        // The relay drops the server when the given connection is made. Connection 1 is the first
        // one of the logon.
        relay.loseServerAtConnection(c.lostAtConnection);
        ExportRun run(local, installation);
        std::vector<std::string> arguments{"--export", "--client", "--operator", kOperator};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramResult result =
            run(arguments, kOperatorPassword, [](pid_t pid) { test::endAfter(pid, 300); });
        EXPECT_EQ(result.exitCode, TCommandLineExport::kFailed) << result.out << result.err;
        // Neither stream may hold window wording, the detail headings of raw database errors, or
        // the list's not-qualifying marker.
        for (const char* wrong : {"[OK]", "(iniファイル)", "[詳細情報]", "[例外内容]",
                                  "IBXエラーコード", "  対象外  "}) {
            EXPECT_EQ(result.err.find(wrong), std::string::npos) << wrong << "\n" << result.err;
            EXPECT_EQ(result.out.find(wrong), std::string::npos) << wrong << "\n" << result.out;
        }
        const std::string lost = "データサーバー (" + address + ") との接続が切断されました。\n";
        if (c.named) {
            // rfind from 0 finds the message at the very start, and a find from position 1 finds
            // no second copy.
            EXPECT_EQ(result.err.rfind(lost, 0), 0u) << "said first\n" << result.err;
            EXPECT_EQ(result.err.find(lost, 1), std::string::npos) << "said once\n" << result.err;
        } else {
            // The server as it is set: its address, and the port of the relay.
            EXPECT_NE(result.err.find("データサーバー (127.0.0.1) が起動しているか確認して下さい"),
                      std::string::npos)
                << result.err;
            EXPECT_NE(result.err.find("データサーバー (127.0.0.1) のポート " +
                                      std::to_string(relay.port()) + " へ接続できるか"),
                      std::string::npos)
                << result.err;
        }
        // No case may leave the single-dataset output file.
        EXPECT_FALSE(platform::fileExists(local.file("x.xml")));
    }
    std::error_code ignored;
    std::filesystem::remove_all(serverRoot, ignored);
}

}  // namespace
}  // namespace rendo
