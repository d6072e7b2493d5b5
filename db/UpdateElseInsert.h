#pragma once

#include <functional>
#include <string>

namespace rendo::db {

class Query;

// Writes one row by its key where another workstation may write the same key
// at the same moment. Counting the rows first and then choosing UPDATE or
// INSERT is not enough there: both see no row, both insert, and the second
// meets the key. Here the UPDATE runs first; when it changed no row the
// INSERT runs; when either meets a row that another transaction holds (its
// lock, or the key it has just added) both are tried again after a short,
// growing wait, up to `attempts` times, so the row ends with this write
// whichever transaction came first. bind() gives each statement its
// parameters (the two texts may use different ones). The query runs in the
// caller's transaction, which stays active. Returns true when the row was
// inserted; throws the last FbError when the conflict outlasts the attempts.
bool updateElseInsert(Query& query, const std::string& updateSql, const std::string& insertSql,
                      const std::function<void(Query&)>& bind, int attempts = 12);

}  // namespace rendo::db
