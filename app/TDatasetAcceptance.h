#pragma once

#include <string>
#include <string_view>

#include "depreciation/Date.h"

namespace rendo {

class TDM;

// How a dataset fared in the checks it must pass before its file is made.
enum class TDatasetVerdict {
    Accepted,
    NotConnected,        // the dataset could not be opened or its basics not read
    NoRight,             // the operator may not use it
    ReadFailed,          // its right or data version could not be read (a database failure,
                         // reported)
    OldDataVersion,      // below the data version the export needs
    NotIndividual,       // not an individual's dataset
    NoFiscalYear,        // its fiscal year is missing or outside the era table
    InfoFileUnreadable,  // its information file is damaged or cannot be read
};

struct TDatasetCheck {
    TDatasetVerdict Verdict = TDatasetVerdict::Accepted;
    // The refusal as the user reads it (empty when accepted); the wizard asks
    // Question(), the command line prints Message.
    std::string Message;
    // The wizard's question adds "open the data selection again?" after one
    // line break, or two after the version message.
    bool QuestionAfterBlankLine = false;
    // After ConnectAndCheck: the dataset is still connected.
    bool Connected = false;

    bool Accepted() const { return Verdict == TDatasetVerdict::Accepted; }
    std::string Question() const;
};

// The checks that the wizard applies when the user picks a dataset and leaves
// the data page, and that the command line applies to the dataset it names
// and shows for each row of its list: one implementation, so that the roads
// cannot drift. Messages go through the data module's own reports where the
// database fails; the refusals themselves are only returned.
class TDatasetAcceptance {
public:
    TDatasetAcceptance(TDM& dm, std::string requiredDataVersion)
        : m_dm(dm), m_requiredDataVersion(std::move(requiredDataVersion)) {}

    // Connects the dataset (recording its use in the information file when
    // asked; a dataset whose information file cannot be read is refused
    // before, naming the file), reads its basics, checks the operator's right and the data
    // version and its fiscal year. A dataset refused for its right, its
    // version or its year is closed again (with the same record-use); on
    // Accepted it stays connected.
    TDatasetCheck ConnectAndCheck(std::string_view host, std::string_view folder, bool recordUse);

    // The kind of the connected dataset's basics: only individuals' datasets
    // have a depreciation schedule for the income-tax return.
    static TDatasetCheck CheckKind(int dataType);

    // The fiscal year of the dataset in `folder`: both days set, the first
    // not after the last, and each with an era year (the schedule dates the
    // year in era form). The refusal names the days and the folder.
    static TDatasetCheck CheckFiscalYear(Date first, Date last, std::string_view folder);

private:
    TDM& m_dm;
    std::string m_requiredDataVersion;
};

}  // namespace rendo
