/*
 * Loads the named data places from DATAPLACEMAN in its own transaction on the DEF connection,
 * filling the table first when it has no rows. The count, the fill and the read run in that one
 * transaction and are committed together at the end. ReportedCall reports any failure under the
 * given context and message, rolls back and returns the empty vector.
 */
#include "data/TDataPlaceList.h"

#include <cstdio>

#include "data/ReportedCall.h"
#include "data/TDM.h"
#include "data/TOwnTransaction.h"
#include "db/Query.h"
#include "platform/FrameworkSettings.h"

namespace rendo {

namespace {
constexpr int kPlaceCount = 100;
constexpr std::size_t kLongestShownFolder = 40;
}  // namespace

std::vector<TDataPlace> LoadDataPlaces(TDM& dm) {
    const std::string& sysDir = platform::frameworkSettings().Sys.SysDataDir;
    TOwnTransaction own(dm.IBTransactionDEF());
    return ReportedCall(
        "TDataSentakuBox.LoadDataPlaces", "データの場所の取得に失敗しました。", &own,
        TFailureEnd::Rollback, std::vector<TDataPlace>(), [&] {
            own.begin();
            db::Query count(dm.IBDatabaseDEF(), dm.IBTransactionDEF());
            count.setSql("SELECT COUNT(REC) FROM DATAPLACEMAN");
            count.open();
            const bool empty = count.field(0u).asInt() == 0;
            count.close();
            if (empty) {
                db::Query insert(dm.IBDatabaseDEF(), dm.IBTransactionDEF());
                insert.setSql(
                    "INSERT INTO DATAPLACEMAN(REC,ORDERKBN,NAME,PATH) "
                    "VALUES(:REC,:ORDERKBN,:NAME,:PATH)");
                for (int rec = 0; rec < kPlaceCount; ++rec) {
                    char suffix[8];
                    // "%.2d" pads the number to two digits: rec 7 gives "07", so place 7's PATH is
                    // the system data folder plus "07". The largest number, 99, fits the buffer
                    // with room to spare.
                    std::snprintf(suffix, sizeof suffix, "%.2d", rec);
                    insert.param("REC").setInt(rec);
                    insert.param("ORDERKBN").setInt(rec + 1);
                    // Only place 0 gets a name: the system data folder itself, or the fixed label
                    // when that folder is longer than 40 characters. Places 1 to 99 keep an empty
                    // name and are left out of the read below.
                    insert.param("NAME").setString(rec != 0 ? std::string()
                                                   : sysDir.size() > kLongestShownFolder
                                                       ? std::string("標準の場所")
                                                       : sysDir);
                    insert.param("PATH").setString(rec == 0 ? sysDir : sysDir + suffix);
                    insert.execute();
                }
            }
            db::Query q(dm.IBDatabaseDEF(), dm.IBTransactionDEF());
            q.setSql(
                "SELECT REC,ORDERKBN,NAME,PATH FROM DATAPLACEMAN\n"
                "WHERE NAME<>''\n"
                "ORDER BY ORDERKBN,REC");
            std::vector<TDataPlace> places;
            for (q.open(); !q.eof(); q.next()) {
                places.push_back({q.field("REC").asInt(), q.field("ORDERKBN").asInt(),
                                  q.field("NAME").asString(), q.field("PATH").asString()});
            }
            q.close();
            own.commit();
            return places;
        });
}

}  // namespace rendo
