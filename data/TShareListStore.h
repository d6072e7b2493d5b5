#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/TDataListRec.h"

namespace rendo {

namespace db {
class Query;
}

// The statements on the share list of this installation's group: the rows
// of SERVERDATALIST and CHILD_SERVERDATALIST, each seen under the drive
// letter of a shared folder. Each call runs on the caller's query, in the
// caller's transaction, and throws the database's errors.
class TShareListStore {
public:
    // The named rows in `order` (an ORDER BY), then the free and new areas by
    // folder, each with its children.
    static std::vector<TDataSentakuRec> List(db::Query& q, std::string_view driveLetter,
                                             const std::string& order, bool descending);
    // The value columns of the row: without a drive letter every view of the
    // same shared folder (by PASNAME), else the row of REC under the letter.
    static void Update(db::Query& q, std::string_view driveLetter, const TDataListRec& rec);
    static void WriteChild(db::Query& q, std::string_view driveLetter, const TDataListRec& rec);
    static void DeleteChild(db::Query& q, std::string_view driveLetter, const TDataListRec& rec);
};

}  // namespace rendo
