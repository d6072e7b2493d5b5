#pragma once

#include <string>

namespace rendo::test {

// A sample installation for running the program against, as the command-line
// export meets it: the catalogue's datasets, and two more for which the
// export cannot write a file.
struct TestInstallation {
    // An ordinary asset of the ledger has no acquisition date.
    static constexpr int kNoAcquisitionDate = 8;
    static constexpr const char* kUndatedAsset = "取得日未入力の備品";
    // A fiscal year of thirteen accounting months.
    static constexpr int kThirteenMonths = 9;
    // Names and remarks holding control characters.
    static constexpr int kControlCharacters = 10;
    // An asset whose depreciation months run from 13 to 0.
    static constexpr int kAbsurdMonths = 11;
    static constexpr const char* kAbsurdAsset = "月数不正の備品";
    // A ledger not brought up to date: the stored ordinary depreciation of
    // one asset (and so its total and closing value) is not the computed one.
    static constexpr int kOutOfDate = 12;
    static constexpr const char* kOutOfDateAsset = "未更新の備品";
    // A calendar year whose accounting months close on the 20th.
    static constexpr int kClosingOnThe20th = 13;
    // A fiscal year that is not set (day 0 of the day count, 1899-12-30).
    static constexpr int kNoFiscalYear = 24;
    // A fiscal year in year 1 of the calendar, before every era.
    static constexpr int kYearOne = 25;
    // Assets kept with the depreciation months 0 to 0: a small asset of an
    // earlier year, a fully depreciated one, one without a method, and one
    // whose stored depreciation of the year says otherwise.
    static constexpr int kMonthsZero = 26;
    static constexpr const char* kMonthsZeroAsset = "月数なしで償却費ありの備品";
    // An asset retired in June whose depreciation months run to December.
    static constexpr int kMonthsPastDisposal = 27;
    static constexpr const char* kMonthsPastDisposalAsset = "六月除却の備品";

    std::string commonAppData;  // RENDO_COMMON_APPDATA of the programs
    std::string registryFile;   // RENDO_REGISTRY
    std::string dataDir;        // <commonAppData>/<HomeDir>: environment file, logs
    // The database names (a local path, or "host/port:path" on a server) of
    // the system database and of the folder that holds the datasets'.
    std::string systemDatabase;
    std::string dataFolder;
    // The mount table file that shows the stand-alone installation's share
    // as mounted (RENDO_MOUNTINFO of the programs).
    std::string mountInfoFile;
    // The database of the dataset with that data-list number.
    std::string DatasetDatabase(int rec) const;

    // Builds one in `root`; with a server address, its databases live on that
    // server in `serverDataDir` (the server's own path).
    static TestInstallation Build(const std::string& root, const std::string& serverAddress = {},
                                  const std::string& serverDataDir = {});
    // Only the sample installation of the demonstration run (rendo-sample,
    // which ./build.sh run starts), in `root`, without the datasets above.
    static TestInstallation BuildSample(const std::string& root,
                                        const std::string& serverAddress = {},
                                        const std::string& serverDataDir = {});

    // The stand-alone one that the test run built before the tests (its root
    // in RENDO_TEST_INSTALLATION); without it, one built in this process on
    // first use. The program's embedded engine holds a database for itself,
    // so the tests that use it never run at the same time.
    static const TestInstallation& Shared();
};

}  // namespace rendo::test
