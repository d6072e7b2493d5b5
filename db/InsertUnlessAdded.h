#pragma once

#include <functional>
#include <string>

namespace rendo::db {

class Query;

// Adds a row that a reader makes on first use (a setting with its default),
// where another workstation may make the same row at the same moment: when
// the INSERT meets the key or the lock of that other transaction, the row is
// being made by it with the same default, and this reader goes on without
// an error. bind() gives the statement its parameters. The query runs in the
// caller's transaction, which stays active. Returns true when this call
// added the row.
bool insertUnlessAdded(Query& query, const std::string& insertSql,
                       const std::function<void(Query&)>& bind);

}  // namespace rendo::db
