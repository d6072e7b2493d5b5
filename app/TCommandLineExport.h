#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/TDatasetAcceptance.h"

namespace rendo {

// The wizard's road without windows: log on, take one dataset, apply the
// wizard's checks, write the intermediate file and report where it went. An
// accounting office exports many clients in one evening from a script.
//
// The password never comes from the command line, where other users of the
// machine could read it: it is taken from RENDO_PASSWORD or from the first
// line of standard input.
class TCommandLineExport {
public:
    static constexpr int kCreated = 0;
    static constexpr int kStopped = 1;  // the wizard would have stopped and asked
    static constexpr int kFailed = 2;   // not completed

    struct TOptions {
        std::string operatorCode;
        bool client = false;        // log on to the database server (SERVER section)
        std::string dataFolder;     // --data-dir
        std::optional<int> dataNo;  // --data-no: the dataset's number in the data list
        std::string outputFile;     // --output, required: never the last file of another client
        bool summary = false;
        bool strict = false;    // refuse a ledger whose stored figures are out of date
        bool preview = false;   // print the schedule that would be written; write no file
        bool list = false;      // list the datasets the operator may choose
        bool tsv = false;       // --format=tsv: tables for scripts
        bool all = false;       // --all: every dataset of the data list into outputDir
        std::string outputDir;  // --output-dir
        bool force = false;     // --force: rewrite files newer than their databases (--all),
                                // or replace another client's or year's file (--output)
        bool help = false;
        bool version = false;
    };

    // True when the arguments ask for the command-line export (the wizard's
    // own argument is four comma-separated values, never an option).
    static bool IsCommandLine(int argc, char** argv);
    // Throws std::invalid_argument with the text to show for a bad option.
    static TOptions Parse(const std::vector<std::string>& arguments);
    static std::string HelpText();
    static std::string VersionText();
    // Refusals of a dataset that does not qualify end with 1 (stopped); a
    // dataset that cannot be opened or checked is a failure (2).
    static int ExitCodeOf(TDatasetVerdict verdict);

    // Runs the export; messages go to standard error, the file's path (and
    // summary) to standard output. Returns the exit code.
    static int Run(int argc, char** argv);
    static int Execute(const TOptions& options, const std::string& programFile,
                       std::istream& passwordInput, std::ostream& out);
};

}  // namespace rendo
