#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rendo::db {

class Database;

// The statements of an SQL script as isql reads it: each ends with the current
// terminator (";" until "SET TERM x ;" changes it, as scripts with procedure
// bodies do); terminators inside string literals, quoted identifiers and
// comments do not count. SET TERM lines themselves are not returned.
std::vector<std::string> splitSqlScript(std::string_view script);

// Runs every statement of the script on the connected database, each in its own
// transaction committed at once, so that later statements see earlier tables.
// COMMIT lines are accepted and skipped. Procedure bodies keep their ":NAME"
// variables. The first failure raises FbError (nothing after it runs).
void runSqlScript(Database& database, std::string_view script);

// The folder of the schema files beside the programs ("<program folder>/schema").
std::string schemaFolder();

// Creates a database (default character set SJIS_0208) and runs the schema
// file on it as `user`. Raises FbError, or std::runtime_error for a file that
// cannot be read; a database whose schema failed is dropped again.
void createDatabaseFromSchema(const std::string& name, const std::string& user,
                              const std::string& password, const std::string& schemaFile);

}  // namespace rendo::db
