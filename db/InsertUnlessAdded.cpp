#include "db/InsertUnlessAdded.h"

#include "db/FbError.h"
#include "db/Query.h"

namespace rendo::db {

bool insertUnlessAdded(Query& query, const std::string& insertSql,
                       const std::function<void(Query&)>& bind) {
    query.setSql(insertSql);
    bind(query);
    try {
        query.execute();
        return true;
    } catch (const FbError& error) {
        // A failed statement is undone on its own; the transaction goes on.
        if (!error.isWriteConflict()) {
            throw;
        }
        return false;
    }
}

}  // namespace rendo::db
