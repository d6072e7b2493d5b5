/*
 * Lays out and builds the sample installations that the tests run the programs against. layoutIn
 * works out every path from a root and the AppInfo read beside the test program, without writing
 * anything. BuildSample adds the building of the demonstration sample, and Build adds the extra
 * datasets on top of that. Each extra dataset starts from the same 2024 calendar-year dataset and
 * straight-line asset, then changes only the fields that make its case. Shared either names an
 * installation built before the run or builds one once, in a temporary folder kept for the whole
 * process.
 */
#include "tests/app/TestInstallation.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "app/TAppInfoReader.h"
#include "data/TDataListKey.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "tests/support/TempDir.h"
#include "tools/TSampleInstallation.h"

namespace rendo::test {

namespace {

using namespace std::chrono_literals;

// Throws rather than falling back to defaults, since every folder and file name below comes from
// this information; any result other than kRead counts as not found.
TAppInfo appInfo() {
    TAppInfo info;
    if (TAppInfoReader::Read(platform::KnownFolders::programFile(), info) !=
        TAppInfoReader::kRead) {
        throw std::runtime_error("no AppInfo.ini beside the test program");
    }
    return info;
}

// Every dataset shares the 2024 calendar year (1 January to 31 December) and takes its code from
// `rec`: rec 8 gives T008, rec 24 gives T0024. It starts with no assets; the callers fill them.
TSampleDataset individual(int rec, const char* name) {
    return TSampleDataset{.REC = rec,
                          .ENTTEXT = name,
                          .SHOUGOU = name,
                          .SKANA = "ﾃｽﾄ",
                          .DATACODE = "T00" + std::to_string(rec),
                          .NENDO = 6,
                          .KISHU = 2024y / 1 / 1,
                          .KIMATU = 2024y / 12 / 31,
                          .assets = {}};
}

// The base asset: bought on 1 January 2022 for 500,000, with 300,000 left at the start of the
// year, a life of 5 years and 100,000 stored as the year's depreciation; each case below changes
// only what it needs.
TSampleAsset straightLine(int rec, const char* name) {
    TSampleAsset asset;
    asset.REC = rec;
    asset.KANRI = std::to_string(rec);
    asset.MEISYOU = name;
    asset.GSHOUHOU = 1;
    asset.SYUTODATE = 2022y / 1 / 1;
    asset.SYUTOKIN = 500000;
    asset.KISYUMISYOUKIN = 300000;
    asset.TAIYOUYY = 5;
    asset.FUTUSYOUKIN = 100000;
    return asset;
}

// Only names, nothing written: the sample is made just to ask where it would put the system data
// and the mount table. With an address such as "host/port", both database names get "host/port:"
// before the path; with none, they stay local paths.
TestInstallation layoutIn(const std::string& root, const std::string& serverAddress = {},
                          const std::string& serverDataDir = {}) {
    const TAppInfo info = appInfo();
    TestInstallation installation;
    installation.commonAppData = platform::joinPath(root, "common");
    installation.registryFile = platform::joinPath(root, "hklm.ini");
    installation.dataDir = platform::joinPath(installation.commonAppData, info.HomeDir);
    const TSampleInstallation sample(TSampleLayout{installation.dataDir, installation.registryFile,
                                                   serverAddress, serverDataDir});
    const std::string server = serverAddress.empty() ? "" : serverAddress + ":";
    installation.systemDatabase =
        server + platform::joinPath(sample.SystemDataDir(), info.DataDefFile);
    installation.dataFolder = server + sample.SystemDataDir();
    installation.mountInfoFile = sample.MountInfoFile();
    return installation;
}

}  // namespace

TestInstallation TestInstallation::BuildSample(const std::string& root,
                                               const std::string& serverAddress,
                                               const std::string& serverDataDir) {
    // A second TSampleInstallation of the same layout, so the one asked in layoutIn and the one
    // that builds agree on every path.
    const TestInstallation installation = layoutIn(root, serverAddress, serverDataDir);
    TSampleInstallation(TSampleLayout{installation.dataDir, installation.registryFile,
                                      serverAddress, serverDataDir})
        .Build();
    return installation;
}

TestInstallation TestInstallation::Build(const std::string& root, const std::string& serverAddress,
                                         const std::string& serverDataDir) {
    // The extra datasets go into an installation that BuildSample has already built.
    const TestInstallation installation = BuildSample(root, serverAddress, serverDataDir);
    TSampleInstallation sample(TSampleLayout{installation.dataDir, installation.registryFile,
                                             serverAddress, serverDataDir});

    TSampleDataset undated = individual(kNoAcquisitionDate, "日付なし商店");
    undated.assets = {straightLine(1, "日付あり備品"), straightLine(2, kUndatedAsset)};
    // Only the second asset loses its date; the first keeps 1 January 2022.
    undated.assets.back().SYUTODATE.reset();
    sample.AddDataset(undated);

    TSampleDataset longYear = individual(kThirteenMonths, "十三か月商店");
    // From 1 January 2024 to 31 January 2025 is thirteen months.
    longYear.KIMATU = 2025y / 1 / 31;
    longYear.assets = {straightLine(1, "事務机")};
    sample.AddDataset(longYear);

    TSampleDataset controls = individual(kControlCharacters, "制御文字商店");
    controls.assets = {straightLine(1, "色付き\x1B[31m備品")};
    controls.assets.back().TEKIYO = "備考\x01あり";
    sample.AddDataset(controls);

    TSampleDataset absurd = individual(kAbsurdMonths, "異常値商店");
    absurd.assets = {straightLine(1, "普通の備品"), straightLine(2, kAbsurdAsset)};
    absurd.assets.back().SYOUKIKANSTR = 13;
    absurd.assets.back().SYOUKIKANEND = 0;
    sample.AddDataset(absurd);

    // 500,000 x 0.200 = 100,000 computed; 90,000 stored.
    TSampleDataset outOfDate = individual(kOutOfDate, "未更新商店");
    outOfDate.assets = {straightLine(1, "更新済みの備品"), straightLine(2, kOutOfDateAsset)};
    outOfDate.assets.back().FUTUSYOUKIN = 90000;
    sample.AddDataset(outOfDate);

    TSampleDataset closing20 = individual(kClosingOnThe20th, "二十日締め商店");
    closing20.SIME = 20;
    closing20.assets = {straightLine(1, "事務机")};
    sample.AddDataset(closing20);

    TSampleDataset noYear = individual(kNoFiscalYear, "期間なし商店");
    noYear.KISHU = kNoDate;
    noYear.KIMATU = kNoDate;
    noYear.assets = {straightLine(1, "事務机")};
    sample.AddDataset(noYear);

    TSampleDataset yearOne = individual(kYearOne, "元年前商店");
    yearOne.KISHU = 1y / 1 / 1;
    yearOne.KIMATU = 1y / 12 / 31;
    yearOne.assets = {};
    sample.AddDataset(yearOne);

    // Nothing of the year for the first three, as the ledger says; the
    // fourth has 100,000 stored for a year without a month.
    TSampleDataset monthsZero = individual(kMonthsZero, "月数なし商店");
    TSampleAsset earlierSmall = straightLine(1, "前年の少額資産");
    earlierSmall.GSHOUHOU = 5;
    earlierSmall.SYUTODATE = 2023y / 6 / 1;
    earlierSmall.SYUTOKIN = 80000;
    earlierSmall.KISYUMISYOUKIN = 0;
    earlierSmall.TAIYOUYY = 0;
    earlierSmall.FUTUSYOUKIN = 0;
    TSampleAsset done = straightLine(2, "償却済みの備品");
    done.KISYUMISYOUKIN = 1;
    done.FUTUSYOUKIN = 0;
    TSampleAsset undecided = straightLine(3, "方法未定の備品");
    undecided.GSHOUHOU.reset();
    undecided.FUTUSYOUKIN = 0;
    TSampleAsset stored = straightLine(4, kMonthsZeroAsset);
    monthsZero.assets = {earlierSmall, done, undecided, stored};
    // The list holds copies of the assets above, so the months are set on the dataset's own
    // assets; all four run from 0 to 0, and the fourth keeps straightLine's stored 100,000.
    for (TSampleAsset& asset : monthsZero.assets) {
        asset.SYOUKIKANSTR = 0;
        asset.SYOUKIKANEND = 0;
    }
    sample.AddDataset(monthsZero);

    // Retired on 30 June; the ledger's months 1 to 12 give the whole year's
    // 100,000, which the calculation takes as the months say.
    TSampleDataset pastDisposal = individual(kMonthsPastDisposal, "除却月数商店");
    TSampleAsset retired = straightLine(2, kMonthsPastDisposalAsset);
    retired.JYOBAI = 1;
    retired.GENSYODATE = 2024y / 6 / 30;
    pastDisposal.assets = {straightLine(1, "事務机"), retired};
    sample.AddDataset(pastDisposal);
    return installation;
}

// Reads AppInfo again on each call for the data file's name, so it throws as appInfo does when
// that information cannot be read.
std::string TestInstallation::DatasetDatabase(int rec) const {
    return platform::joinPath(LocalDataFolder(dataFolder, rec), appInfo().DataFile);
}

// Both statics are made once, on the first call, ownRoot first; the temporary folder then lasts
// until the process ends. With RENDO_TEST_INSTALLATION set, nothing is built: layoutIn only names
// the installation already under that root.
const TestInstallation& TestInstallation::Shared() {
    static const std::unique_ptr<TempDir> ownRoot =
        std::getenv("RENDO_TEST_INSTALLATION") ? nullptr : std::make_unique<TempDir>();
    static const TestInstallation installation =
        ownRoot ? Build(ownRoot->path()) : layoutIn(std::getenv("RENDO_TEST_INSTALLATION"));
    return installation;
}

}  // namespace rendo::test
