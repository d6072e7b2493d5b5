#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/TDataListRec.h"

namespace rendo {

namespace db {
class Query;
}

// Which rows a data list query returns.
struct TDataListFilters {
    int Name = 0;         // 0 all rows, 1 named rows only, 2 unnamed rows (empty areas) only
    int Nendo = 0;        // 0: any fiscal period
    std::string Shougou;  // empty: any trade name
};

// The statements on the data list of this installation's group: the rows of
// DATALIST (or of DATALIST_EX for a data place of a server) and their
// children in CHILD_DATALIST. Each call runs on the caller's query, in the
// caller's transaction, and throws the database's errors.
class TDataListStore {
public:
    void SetDataPlace(int place) { m_dataPlace = place; }

    // The rows that pass the filters, in `order` (an ORDER BY), each with its
    // children. Sort types 2 to 7 list the empty areas after the named rows,
    // in `emptyOrder`.
    // Reads the open child query (ordered by REC) into the entries with the
    // same REC: a parent keeps its children in its own entry.
    static void AttachChildren(db::Query& q, std::vector<TDataSentakuRec>& entries);

    std::vector<TDataSentakuRec> List(db::Query& q, const TDataListFilters& filters,
                                      bool excludeReceived, bool namedFirst,
                                      const std::string& order,
                                      const std::string& emptyOrder) const;
    // The row of rec.REC (a child: with rec.ROWNO) into `rec`; false when there is none.
    bool Read(db::Query& q, TDataListRec& rec, bool child) const;
    // The children of rec.REC, in ROWNO order.
    void ReadChildren(db::Query& q, TDataSentakuRec& rec) const;
    // The first row (parent, else child) whose local folder is `folder`: a
    // registered folder, else (stand-alone) the local working folder of a row.
    bool FindLocal(db::Query& q, const std::string& folder, bool standAlone,
                   TDataListRec& rec) const;
    // The first REC registered for `path`, ignoring case.
    std::optional<int> FirstRecOfPath(db::Query& q, std::string_view path) const;
    // How many rows of DATALIST and CHILD_DATALIST register `path`, ignoring case.
    int CountRegistered(db::Query& q, std::string_view path) const;
    // The share columns of DATALIST row `rec` as stored.
    struct ShareColumns {
        std::string PASNAME;
        int NETDRIVE = 0;
        int KYOYULOCK = 0;
    };
    std::optional<ShareColumns> ReadShareColumns(db::Query& q, int rec) const;
    // The highest REC (0 without rows).
    int HighestRec(db::Query& q) const;
    // PASNAME of rec.REC as stored; nullopt without the row.
    std::optional<std::string> StoredFolder(db::Query& q, int rec) const;

    void Insert(db::Query& q, const TDataListRec& rec) const;
    // Every value column of the parent row rec.REC; an emptied area loses its children.
    void Update(db::Query& q, const TDataListRec& rec) const;
    // Only `set` ("COL=:COL,…") of the row (a child by REC and ROWNO).
    void UpdateColumns(db::Query& q, const TDataListRec& rec, bool child,
                       const std::string& set) const;
    // The rows of `pasname` above the regular ones (REC > `regular`), with their children.
    void DeleteAbove(db::Query& q, std::string_view pasname, int regular) const;
    // The rows above the regular ones close their gaps, children moving with them.
    void Renumber(db::Query& q, int regular) const;
    void WriteChild(db::Query& q, const TDataListRec& rec) const;
    void DeleteChild(db::Query& q, const TDataListRec& rec) const;

private:
    std::string table() const;
    std::string placeCondition() const;
    std::string rowKey() const;
    void bindGroup(db::Query& q) const;
    void deleteChildren(db::Query& q, int rec) const;

    int m_dataPlace = 0;
};

}  // namespace rendo
