#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/TIntermediateFileSummary.h"
#include "export/TIntermediateFileTarget.h"

namespace rendo {

class TDM;
class TSyotokuzeiGenkaDataExport;
struct TDataListRec;
struct TDataSentakuRec;

// Every dataset of the data list in one run, for an office that prepares the
// returns of many clients in the same weeks: one logon, then each dataset the
// operator may use gets its intermediate file in one folder, and a report says
// what became of every dataset.
//
// A dataset that fails never stops the others. Each file is written through a
// temporary file beside it and renamed into place, so a folder holds whole
// files only; an interrupt (SIGINT, SIGTERM, SIGHUP) lets the current dataset
// end without its file and the run stop after it, so that the way out still
// closes the dataset and removes the logon record. A second interrupt ends the
// program at once.
class TBatchExport {
public:
    enum class TOutcome {
        Written,     // the file was (re)written
        Unchanged,   // its file is newer than its database: left alone
        Skipped,     // the dataset does not qualify
        Failed,      // it qualifies, but its file could not be made
        NotReached,  // the run was interrupted before it
    };

    struct TOptions {
        std::string OutputDir;
        bool Client = false;  // logged on to the database server
        bool Strict = false;  // skipped datasets count as failures in the exit code
        bool Force = false;   // rewrite files that are newer than their databases
    };

    struct TRow {
        int Rec = 0;
        std::string Code;
        std::string Name;
        int Year = 0;
        TOutcome Outcome = TOutcome::NotReached;
        // Why it was skipped or failed; for a written file, what the user
        // should hear of it (assets left out).
        std::string Reason;
        std::string File;  // the dataset's file in the output folder
        std::optional<TIntermediateFileSummary> Summary;
    };

    // The system database is connected and the operator logged on; the
    // export's identity is read. Both outlive the run.
    TBatchExport(TDM& dm, TSyotokuzeiGenkaDataExport& exporter, TOptions options);

    // Runs over the data list; progress goes to standard error when it is a
    // terminal, the report to `out` and to <OutputDir>/report.tsv. Returns the
    // exit code: 0 when every qualifying dataset has its file, 2 when any
    // failed or the run was interrupted (with Strict, also when any was skipped).
    int Run(std::ostream& out);
    const std::vector<TRow>& Rows() const { return m_rows; }

    // The file name of a dataset: client code (the list number when it has
    // none), name and fiscal year, with the characters that a file name
    // cannot hold (or that other systems refuse) replaced by "_", the name
    // cut to a length every file system takes. The same row gives the same name.
    static std::string FileNameOf(const TDataListRec& row);
    // The file names of the rows of one run, no two alike (without regard to
    // case): a name already given gets the list number, then a further
    // number, until it is one no other row has.
    static std::vector<std::string> FileNamesOf(const std::vector<TDataSentakuRec>& rows);
    static int YearOf(const TDataListRec& row);
    static std::string OutcomeText(TOutcome outcome);
    // The report: a tab-separated table with a heading line (one line per
    // dataset; tabs and line breaks inside a text become spaces), and the same
    // for a person with the counts of each outcome.
    static std::string ReportTsv(const std::vector<TRow>& rows);
    static std::string ReportText(const std::vector<TRow>& rows, bool interrupted);
    static int ExitCodeOf(const std::vector<TRow>& rows, bool strict, bool interrupted);

    static constexpr const char* kReportFile = "report.tsv";
    static constexpr const char* kReportHeading =
        "番号\tコード\t名称\t年度\t結果\t理由\tファイル\t件数\t取得価額\t普通償却費\t"
        "必要経費算入額\t未償却残高\n";
    // True when `head`, the first bytes of a file, begin an earlier report
    // (its heading line in code page 932).
    static bool LooksLikeReport(std::string_view head);

private:
    void exportOne(const TDataSentakuRec& entry, TRow& row);
    bool isUnchanged(const std::string& folder, TRow& row) const;
    void closeDataset(const std::string& folder);
    // The report file under the rule of the intermediate files: never a
    // database, never inside a data folder, never a file that is not an
    // earlier report.
    TIntermediateFileTarget CheckReportFile(const std::string& path) const;
    // Whether `path` leads to a file this run has written (device and inode).
    bool writtenThisRun(const std::string& path) const;
    void rememberWritten(const std::string& path);

    TDM& m_dm;
    TSyotokuzeiGenkaDataExport& m_exporter;
    TOptions m_options;
    std::vector<TRow> m_rows;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_written;
};

}  // namespace rendo
