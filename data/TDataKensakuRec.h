#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/TDataListRec.h"

namespace rendo {

class TDM;

// The search condition of the data selection dialog, one per operator and
// list kind (KENSAKUJYOKEN). The sort is held as a grid column number.
struct TDataKensakuRec {
    // How the version texts are compared with a row's version.
    enum class TVerKind { Exact = 0, Major = 1, AtLeast = 2 };

    int OPCODE = 0;
    int LISTTYPE = 0;
    int JYOKENUSE = 0;  // 1: the filters apply whenever the dialog opens
    int DATATYPE = 0;   // -13: corporate data (1 or 3)
    int CODETYPE = 0;
    std::string DATACODE;
    std::string DATANAME;
    int TANTO = 0;
    std::string DATAVER;
    std::string DATAVER2;
    TVerKind VerKind = TVerKind::Exact;  // not stored
    std::string SEIHINNAME;
    int SortColumn = 0;  // grid column 0 to 6
    int SORTTYPE = 0;    // 0 ascending, else descending

    // Empties every filter, keeping the sort.
    void ClearFilters();

    // Stored SORTCOL code <-> grid column (1 データ名 ... 6 コード; else No).
    static int GridColumnOfSortCol(int stored);
    static int SortColOfGridColumn(int column);
    // The data list's sort type for a grid column (1 No, 7 コード, 2-6 the rest).
    static int SortTypeOfColumn(int column);

    // The caller's condition from the dialog's parameters when they carry
    // "JyokenSet"; the last version key read wins (DataVer, DataVerMajor,
    // DataVerMore in that order).
    static std::optional<TDataKensakuRec> FromParams(const std::vector<std::string>& lines);

    // Whether a list row passes every active condition.
    bool Matches(const TDataListRec& row) const;
};

// Text turned to full width (ASCII and half-width katakana) with full-width
// letters in upper case: how list names are compared by the name filter.
std::string ToFullWidthUpper(const std::string& text);

// KENSAKUJYOKEN on the system database, each call in a read-committed
// transaction of its own. Failures are reported and give false.
class TDataKensakuStore {
public:
    explicit TDataKensakuStore(TDM& dm) : m_dm(dm) {}

    // The operator's condition of a list kind; a missing row is inserted empty.
    bool SelectRecord(int opCode, int listType, TDataKensakuRec& rec);
    // Writes back the sort column and direction only.
    bool UpdateRecordSortField(const TDataKensakuRec& rec);

private:
    TDM& m_dm;
};

}  // namespace rendo
