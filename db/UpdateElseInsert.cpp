#include "db/UpdateElseInsert.h"

#include <chrono>
#include <thread>

#include "db/FbError.h"
#include "db/Query.h"

namespace rendo::db {

bool updateElseInsert(Query& query, const std::string& updateSql, const std::string& insertSql,
                      const std::function<void(Query&)>& bind, int attempts) {
    for (int attempt = 1;; ++attempt) {
        try {
            query.setSql(updateSql);
            bind(query);
            query.execute();
            if (query.rowsAffected() > 0) {
                return false;
            }
            query.setSql(insertSql);
            bind(query);
            query.execute();
            return true;
        } catch (const FbError& error) {
            // A failed statement is undone on its own; the transaction goes on.
            if (!error.isWriteConflict() || attempt >= attempts) {
                throw;
            }
        }
        // The other transaction usually ends within a few milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 * attempt));
    }
}

}  // namespace rendo::db
