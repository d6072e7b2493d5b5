#pragma once

#include <string>
#include <utility>

namespace rendo {

// What the error reporter needs to know of a database failure: the Firebird
// status code, the SQL code and the engine's own message (UTF-8).
struct DbErrorInfo {
    DbErrorInfo(int statusCode, int sqlCodeValue, std::string message)
        : status(statusCode), sqlCode(sqlCodeValue), text(std::move(message)) {}

    int status;
    int sqlCode;
    std::string text;
};

}  // namespace rendo
