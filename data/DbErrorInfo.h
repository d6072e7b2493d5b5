#pragma once

#include <string>
#include <utility>

#include "db/FbError.h"

namespace rendo {

// What the error reporter needs to know of a database failure: the Firebird
// status code, the SQL code and the engine's own message (UTF-8). Made from
// the database layer's error, or from the three values by a caller that holds
// no such error.
struct DbErrorInfo {
    DbErrorInfo(int statusCode, int sqlCodeValue, std::string message)
        : status(statusCode), sqlCode(sqlCodeValue), text(std::move(message)) {}
    // Implicit, so that a caught db::FbError is handed to the reporter as it is.
    DbErrorInfo(const db::FbError& error)
        : DbErrorInfo(error.status(), error.sqlCode(), error.text()) {}

    int status;
    int sqlCode;
    std::string text;
};

}  // namespace rendo
